// The dot PPU's timeline: runs the dots of each line in stretches, with the
// events at fixed dots (VBlank, the pre-render line's clears and scroll
// copies, the odd frame's short line, the board's scanline hook).
#include "ppu/dot_ppu.h"

#include <algorithm>
#include <cstring>

#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "ppu/dot_ppu_background.h"
#include "ppu/dot_ppu_bus.h"
#include "ppu/dot_ppu_pixels.h"
#include "ppu/dot_ppu_registers.h"
#include "ppu/dot_ppu_sprites.h"
#include "ppu/dot_ppu_state.h"

DotPpu dotPpu;
uint64_t dotBusTick = 0;

namespace {

// Set while dots run. An observer told of an event then may ask where the PPU
// is, or ask it to run on: it is answered from the dot of the event and the
// dots go on as they were.
bool runningDots = false;
int eventDot = -1;

constexpr unsigned scanlineHookDot = 260;

inline bool inStretch(unsigned dot, unsigned from, unsigned to) { return from <= dot && dot < to; }

MapperScanlineHook scanlineHookToCall() {
  if (boardLines.ppuAddress) return nullptr;
  return instanceEntry<MapperScanlineHook>(instanceScanlineHook);
}

// The line number the scanline hook has always been given: 0 in the
// pre-render line, L + 1 after visible line L, and on NTSC 240 twice.
unsigned hookLineNumber(int line) {
  if (line == preRenderLine()) return 0;
  if (dotPpu.pal || line < visibleLines) return static_cast<unsigned>(line) + 1;
  return line == visibleLines ? 240u : static_cast<unsigned>(line);
}

void callScanlineHook(unsigned from, unsigned to) {
  if (!inStretch(scanlineHookDot, from, to)) return;
  if (MapperScanlineHook hook = scanlineHookToCall()) hook(hookLineNumber(dotPpu.line), ppu.mask);
}

// Dots 257-320: the sprite fetches, with the scanline hook and the
// pre-render line's vertical scroll copy at their dots. Only a board that
// hears the bus can tell where among the fetches the copy falls.
void spriteWindow(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners,
                  bool preRender) {
  if (inStretch(257, from, to)) copyHorizontalScroll();
  unsigned a = std::max(from, 257u);
  unsigned b = std::min(to, 321u);
  unsigned hook = scanlineHookToCall() ? std::clamp(scanlineHookDot, a, b) : a;
  fetchSprites(a, hook, lineTick, listeners);
  callScanlineHook(from, to);
  bool copies = preRender && from < 305 && to > 280;
  unsigned copy = copies && listeners.announce ? std::clamp(280u, hook, b) : hook;
  fetchSprites(hook, copy, lineTick, listeners);
  if (copies) copyVerticalScroll();
  fetchSprites(copy, b, lineTick, listeners);
}

void renderedStretch(unsigned from, unsigned to, uint64_t lineTick, bool visible) {
  FetchListeners listeners = fetchListeners();
  if (from < 257) {
    backgroundDots(from, std::min(to, 257u), lineTick, listeners);
    if (visible) {
      if (from <= 64 && to > 1) clearSecondaryOam();
      evaluateSprites(from, to);
      drawRenderedPixels(from, to);
    }
  }
  if (to > 257 && from < 321)
    spriteWindow(from, to, lineTick, listeners, !visible);
  else
    callScanlineHook(from, to);
  if (to > 321) backgroundDots(std::max(from, 321u), to, lineTick, listeners);
}

void startVerticalBlank() {
  if (!dotPpu.vblankSuppressed) ppu.vblankFlag = 0x80;
  dotPpu.vblankSuppressed = false;
  notePpuEvent(MachineEvent::vblankStart, 1);
  dotPpu.frameEnded = true;
}

void startPreRenderLine(bool rendering) {
  ppu.vblankFlag = 0;
  ppu.spriteZeroHit = 0;
  ppu.spriteOverflow = 0;
  dotPpu.writesBlocked = false;
  // Rendering that starts with OAMADDR at 8 or more copies the eight bytes
  // at OAMADDR & $F8 over the first eight (the 2C02's OAM row corruption).
  if (rendering && ppu.oamAddress >= 8 && !dotPpu.pal)
    std::memmove(ppu.spriteRam, ppu.spriteRam + (ppu.oamAddress & 0xF8), 8);
}

// Dots [from, to) of the current line.
void runStretch(unsigned from, unsigned to) {
  uint64_t lineTick = tickOfDot(0);
  int line = dotPpu.line;
  bool rendering = dotRendering();
  if (line < visibleLines) {
    if (rendering)
      renderedStretch(from, to, lineTick, true);
    else {
      drawBlankPixels(from, to);
      callScanlineHook(from, to);
    }
  } else if (line == preRenderLine()) {
    if (inStretch(1, from, to)) startPreRenderLine(rendering);
    if (rendering)
      renderedStretch(from, to, lineTick, false);
    else
      callScanlineHook(from, to);
    // An odd frame skips the line's last dot when rendering is on as dot 338 runs.
    if (!dotPpu.pal && inStretch(338, from, to)) dotPpu.shortLine = dotPpu.oddFrame && rendering;
  } else {
    if (line == vblankLine && inStretch(1, from, to)) startVerticalBlank();
    callScanlineHook(from, to);
  }
}

void startNextLine() {
  dotPpu.dot = 0;
  dotPpu.shortLine = false;
  if (++dotPpu.line == linesPerFrame()) {
    dotPpu.line = 0;
    dotPpu.oddFrame = !dotPpu.oddFrame;
    recheckDotColours();
  }
  dotPpu.tiles[0] = dotPpu.tiles[34];
  dotPpu.tiles[1] = dotPpu.tiles[35];
  startLineSprites();
  startLinePixels(0);
}

// Runs the dots whose time is before `limit`.
void runDotsBefore(uint64_t limit) {
  while (dotPpu.nextDotTick < limit) {
    bool preRender = dotPpu.line == preRenderLine();
    // The pre-render line stops before its last dot, which an odd frame skips.
    unsigned end = preRender && dotPpu.dot < 340 ? 340 : dotsPerLine;
    uint64_t due = (limit - dotPpu.nextDotTick + dotPpu.dotTicks - 1) / dotPpu.dotTicks;
    unsigned to = dotPpu.dot + static_cast<unsigned>(std::min<uint64_t>(due, end - dotPpu.dot));
    runStretch(dotPpu.dot, to);
    dotPpu.nextDotTick += uint64_t{to - dotPpu.dot} * dotPpu.dotTicks;
    dotPpu.dot = static_cast<uint16_t>(to);
    if (to == dotsPerLine || (preRender && to == 340 && dotPpu.shortLine)) startNextLine();
  }
}

// Dots from the next dot to dot `dot` of line `line`, the next time it comes.
// An odd frame's pre-render line on the way counts as short unless it is
// known not to be, so that the answer is never late.
uint64_t dotsUntil(int line, int dot) {
  int lines = linesPerFrame();
  int64_t here = int64_t{dotPpu.line} * dotsPerLine + dotPpu.dot;
  int64_t there = int64_t{line} * dotsPerLine + dot;
  if (there >= here) return static_cast<uint64_t>(there - here);
  bool knownLong = dotPpu.line == preRenderLine() && dotPpu.dot > 338 && !dotPpu.shortLine;
  bool mayBeShort = !dotPpu.pal && dotPpu.oddFrame && !knownLong;
  return static_cast<uint64_t>(there + int64_t{lines} * dotsPerLine - here - (mayBeShort ? 1 : 0));
}

uint64_t tickOf(int line, int dot) {
  return dotPpu.nextDotTick + dotsUntil(line, dot) * dotPpu.dotTicks;
}

// Whether the pattern fetch at `dot` (5, 13, ... 333: every rise of A12
// comes with one) puts A12 high. Before evaluation ends an 8x16 sprite slot
// may.
bool patternFetchA12(unsigned dot) {
  if (dot < 257 || dot > 320) return (ppu.control & 0x10) != 0;
  if (!(ppu.control & 0x20)) return (ppu.control & 0x08) != 0;
  if (dotPpu.dot <= 257 && dotPpu.line < visibleLines) return true;
  return (dotPpu.secondary[((dot - 257) >> 3) * 4 + 1] & 1) != 0;
}

// The next tick at which a board that listens to the bus may change what
// the CPU sees: A12 rising (the MMC3 counts the rises), or a line's first
// name fetch, the third alike after the two that end the line before (the
// MMC5 counts lines by them).
uint64_t nextBusEvent() {
  if (!dotRendering()) return UINT64_MAX;
  if (fetchLine(dotPpu.line)) {
    if (dotPpu.dot <= 1) return tickOf(dotPpu.line, 1);
    unsigned dot = std::max<unsigned>(5, dotPpu.dot);
    for (dot += (13 - (dot & 7)) & 7; dot <= 333; dot += 8)
      if (patternFetchA12(dot)) return tickOf(dotPpu.line, static_cast<int>(dot));
  }
  return tickOf((dotPpu.line + 1) % linesPerFrame(), 1);
}

// The next VBlank edge (line 241 dot 1 or the pre-render line's dot 1), kept
// until the PPU reaches it: the CPU asks after every register access.
uint64_t keptVblankEdge = 0;

uint64_t nextVblankEdge() {
  if (keptVblankEdge < dotPpu.nextDotTick || keptVblankEdge == 0)
    keptVblankEdge = std::min(tickOf(vblankLine, 1), tickOf(preRenderLine(), 1));
  return keptVblankEdge;
}

uint64_t nextScanlineHook() {
  if (!scanlineHookToCall()) return UINT64_MAX;
  int line = dotPpu.dot <= scanlineHookDot ? dotPpu.line : (dotPpu.line + 1) % linesPerFrame();
  return tickOf(line, scanlineHookDot);
}

// Runs every dot up to the tick the CPU asked for.
void catchUp() {
  if (runningDots) return;
  runningDots = true;
  uint64_t limit = dotPpu.askedTick + 1;
  while (dotPpu.copyPending && dotPpu.copyTick < limit) {
    runDotsBefore(dotPpu.copyTick);
    settleBackgroundFetches();
    applyAddressCopy();
  }
  runDotsBefore(limit);
  runningDots = false;
}

// A CPU that polls $2002 asks for the time every few cycles. Within a line,
// where nothing it can see changes (no VBlank edge, no sprite flag that could
// be raised, no board or hook that hears the PPU, no delayed $2006 copy), the
// dots are left to run later in one stretch. Every other access catches up.
bool mayStayBehind() {
  if (dotPpu.askedTick < dotPpu.nextDotTick) return true;
  if (dotPpu.copyPending || boardLines.ppuAddress || fetchesNoted()) return false;
  if (instanceEntry<MapperScanlineHook>(instanceScanlineHook) ||
      instanceEntry<MapperFetchHook>(instanceFetchHook))
    return false;
  uint64_t last = dotPpu.dot + (dotPpu.askedTick - dotPpu.nextDotTick) / dotPpu.dotTicks;
  if (last >= 340) return false;
  unsigned from = dotPpu.dot;
  unsigned to = static_cast<unsigned>(last);
  int line = dotPpu.line;
  if ((line == vblankLine || line == preRenderLine()) && from <= 1) return false;
  return !spriteFlagsMayChange(from, to);
}

void clearRegisters() {
  ppu.control = 0;
  ppu.mask = 0;
  ppu.writeToggle = 0;
  ppu.tempAddress = 0;
  ppu.fineX = 0;
  ppu.readBuffer = 0;
  dotPpu.copyPending = false;
}

}  // namespace

void dotPpuPowerUp() {
  dotPpu = DotPpu{};
  dotPpu.pal = tvSystem() == tvPal;
  dotPpu.dotTicks = dotPpu.pal ? 5 : 4;
  clearRegisters();
  dotPpu.writesBlocked = false;
  ppu.vramAddress = 0;
  ppu.vblankFlag = 0;
  ppu.spriteZeroHit = 0;
  ppu.spriteOverflow = 0;
  ppu.oamAddress = 0;
  ppu.dataLatch = 0;
  recheckOpenBus();
  refreshOpenBus();
  buildSpritePixels();
  startLinePixels(0);
  forgetOwedFetches();
  forgetKeptSpriteCount();
  forgetVblankEdge();
}

void dotPpuReset() {
  clearRegisters();
  dotPpu.writesBlocked = true;
  ppu.dataLatch = 0;
  refreshOpenBus();
}

void dotPpuRunTo(uint64_t masterTick) {
  dotPpu.askedTick = std::max(dotPpu.askedTick, masterTick);
  if (!runningDots && !mayStayBehind()) catchUp();
}

namespace {

// What a write can change of the work left for later: the pixels still to
// draw (the mask, fine X from the first $2005 write, a palette byte through
// $2007), the fetches of an unfinished group (the background's pattern half,
// rendering, v and video memory through $2007) and the sprite evaluation
// (the sprite height, rendering, OAMADDR and OAM).
bool shapesPixels(unsigned reg) { return reg == 1 || reg == 7 || (reg == 5 && !ppu.writeToggle); }
bool shapesFetches(unsigned reg) { return reg <= 1 || reg == 7; }
bool shapesEvaluation(unsigned reg) { return reg <= 1 || reg == 3 || reg == 4; }

}  // namespace

// Reads of $2002 and of the registers that only give the open bus see nothing
// the dots left behind could change.
uint8_t dotPpuReadRegister(uint16_t address) {
  unsigned reg = address & 7;
  if (reg == 4 || reg == 7) catchUp();
  if (reg == 4) settleSpriteEvaluation();
  if (reg == 7) settleBackgroundFetches();
  return readDotRegister(address);
}

void dotPpuWriteRegister(uint16_t address, uint8_t value) {
  catchUp();
  unsigned reg = address & 7;
  if (shapesPixels(reg)) flushDotPixels();
  if (shapesFetches(reg)) settleBackgroundFetches();
  if (shapesEvaluation(reg)) {
    settleSpriteEvaluation();
    forgetKeptSpriteCount();
  }
  writeDotRegister(address, value);
}

bool dotPpuNmiLine() { return ppu.vblankFlag && (ppu.control & 0x80); }

uint64_t dotPpuNextEvent() {
  uint64_t next = nextVblankEdge();
  if (dotPpu.copyPending) next = std::min(next, dotPpu.copyTick);
  if (boardLines.ppuAddress) next = std::min(next, nextBusEvent());
  // The debugger, told of the fetches, stops after the instruction during
  // which one happened: the CPU brings the PPU along every cycle.
  if (fetchesNoted()) next = std::min(next, dotPpu.nextDotTick);
  return std::min(next, nextScanlineHook());
}

bool dotPpuTakeFrameEnd() {
  bool ended = dotPpu.frameEnded;
  dotPpu.frameEnded = false;
  return ended;
}

int dotPpuScanline() {
  catchUp();
  return dotPpu.line;
}
int dotPpuDot() {
  catchUp();
  return eventDot >= 0 ? eventDot : dotPpu.dot;
}
int dotPpuLinesPerFrame() { return linesPerFrame(); }
int dotPpuPreRenderLine() { return preRenderLine(); }
uint64_t dotPpuTickOfNextDot() {
  catchUp();
  return dotPpu.nextDotTick;
}

void dotPpuSetPicture(void* base, int pitch) {
  catchUp();
  setDotPicture(base, pitch);
}

void dotPpuCatchUp() { catchUp(); }

void dotPpuCatchUpTo(uint64_t masterTick) {
  dotPpu.askedTick = std::max(dotPpu.askedTick, masterTick);
  catchUp();
}

void forgetVblankEdge() { keptVblankEdge = 0; }

uint64_t dotPpuBusTick() { return dotBusTick; }

void notePpuEvent(MachineEvent event, unsigned dot, uint16_t address, uint8_t value) {
  if (!(observedEvents & eventBit(event))) return;
  eventDot = static_cast<int>(dot);
  notifyEventObservers(event, address, value);
  eventDot = -1;
}

void noteFetch(unsigned dot, uint16_t address, uint8_t value) {
  notePpuEvent(MachineEvent::ppuFetch, dot, address & 0x3FFF, value);
}
