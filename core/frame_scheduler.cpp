#include "core/frame_scheduler.h"

#include <cstdio>

#include "apu/apu.h"
#include "apu/sound_output.h"
#include "cart/mapper_plugin.h"
#include "core/cpu.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "input/pads.h"
#include "platform/platform.h"
#include "ppu/ppu_state.h"
#include "ppu/renderer.h"
#include "ppu/video_output.h"

FramePacing framePacing;

namespace {

// Set while runOneFrame runs its frame: the end of that frame neither waits
// nor counts toward the frame-rate title.
bool singleFrame = false;

// When the image cannot be locked the lines are still drawn, into this
// buffer, so scrolling and the sprite flags behave as in every other frame.
// Large enough for 256 x 240 pixels of 32 bits.
uint32_t scratchFrame[256 * 240];

// Everything one frame needs that does not change while it runs.
struct FrameContext {
  MapperScanlineHook hook;
  void* base;
  int pitch;
};

FrameContext beginFrame() {
  FrameBuffer frame = lockFrame();
  FrameContext context{instanceEntry<MapperScanlineHook>(instanceScanlineHook), frame.base,
                       frame.pitch};
  if (!context.base) {
    context.base = scratchFrame;
    context.pitch = 256;
  }
  return context;
}

inline void run(uint32_t cycles) { runCpuCycles(cycles); }
inline void apu() { apuAdvanceTo(static_cast<int32_t>(machine.cycleCount)); }
inline void scroll() {
  if (renderingEnabled()) endLineScroll();
}
inline void hook(const FrameContext& frame, int line) {
  if (frame.hook) frame.hook(static_cast<uintptr_t>(line), ppu.mask);
}
inline void draw(const FrameContext& frame, int line) { renderLine(line, frame.base, frame.pitch); }

inline void clearStatusFlags() {
  ppu.vblankFlag = 0;
  ppu.spriteZeroHit = 0;
  ppu.spriteOverflow = 0;
}

inline void rebaseCycles() {
  machine.cycleCount -= machine.cycleTarget;
  machine.cycleTarget = 0;
}

// The start of vertical blank: the flag, then the NMI when enabled.
inline void startVerticalBlank(uint32_t beforeFlag) {
  run(beforeFlag);
  apu();
  ppu.vblankFlag = 0x80;
  run(7);
  apu();
  if (ppu.control & 0x80) enterNmi();
}

inline void apuInterrupt() {
  if (static_cast<uint32_t>(earliestIrq()) <= machine.cycleCount) enterIrq();
}

// The end shared by both systems: the APU frame, sound, picture, pacing,
// pads and the window messages.
void endFrame(void (*pace)()) {
  apuEndFrame(static_cast<int32_t>(machine.cycleCount));
  sampleBufferEndFrame(static_cast<int32_t>(machine.cycleCount));
  fillSoundBuffer();
  rebaseCycles();
  presentFrame();
  if (!singleFrame) pace();
  pollPads();
  pumpMessages();
}

// The cycle budgets split every visible line where it is drawn, the rest
// going to horizontal blank, and add up to the real line length. A line is
// 341 PPU dots: 113 2/3 CPU cycles in NTSC (3 dots a cycle), so three lines
// take 114 + 113 + 114 cycles; 106 9/16 in PAL (3.2 dots a cycle), so sixteen
// lines take four times 107 + 106 + 107 + 106 cycles and one more.
void runNtscFrame() {
  clearStatusFlags();
  const FrameContext frame = beginFrame();
  startFrameScroll();

  run(86);
  hook(frame, 0);
  apu();
  run(28);
  scroll();

  for (int line = 0; line < 240; line += 3) {
    run(86);
    draw(frame, line);
    apu();
    hook(frame, line + 1);
    run(28);
    scroll();

    run(85);
    draw(frame, line + 1);
    apu();
    hook(frame, line + 2);
    run(28);
    apu();
    scroll();

    run(86);
    draw(frame, line + 2);
    apu();
    hook(frame, line + 3);
    run(28);
    scroll();
  }

  startVerticalBlank(107);
  hook(frame, 240);

  for (int line = 241; line < 259; line += 3) {
    run(113);
    hook(frame, line);
    apu();
    run(114);
    hook(frame, line + 1);
    apu();
    run(114);
    hook(frame, line + 2);
    apu();
  }

  apuInterrupt();
  run(113);
  hook(frame, 259);
  run(114);
  hook(frame, 260);

  endFrame(paceFrameNtsc);
}

void runPalFrame() {
  clearStatusFlags();
  startFrameScroll();
  const FrameContext frame = beginFrame();
  startFrameScroll();

  run(80);
  hook(frame, 0);
  apu();
  run(27);
  scroll();

  for (int band = 0; band < 240; band += 16) {
    for (int line = band; line < band + 16; line += 4) {
      run(80);
      draw(frame, line);
      apu();
      hook(frame, line + 1);
      run(27);
      scroll();

      run(79);
      draw(frame, line + 1);
      apu();
      hook(frame, line + 2);
      run(27);
      scroll();

      run(80);
      draw(frame, line + 2);
      apu();
      hook(frame, line + 3);
      run(27);
      scroll();

      run(79);
      draw(frame, line + 3);
      apu();
      hook(frame, line + 4);
      run(27);
      scroll();
    }
    run(1);
  }

  startVerticalBlank(100);
  hook(frame, 241);

  for (int line = 242; line < 312; line += 2) {
    run(106);
    apu();
    hook(frame, line);
    run(107);
    hook(frame, line + 1);
    apu();
  }

  apuInterrupt();
  run(5);

  endFrame(paceFramePal);
}

void leaveFrameLoop() { machine.statusFlags &= static_cast<uint8_t>(~inFrameLoop); }

void runFramesPal() {
  if (machine.statusFlags & inFrameLoop) return;
  machine.statusFlags |= inFrameLoop;
  resetPacing();
  pollPads();
  pollPads();
  if (!machine.imageLoaded) {
    machine.running = false;
    leaveFrameLoop();
    return;
  }
  rebaseCycles();
  machine.effectiveAddress = 0;
  while (machine.running) runPalFrame();
  leaveFrameLoop();
}

// Title text of the frame-rate display, kept in a fixed buffer.
void showFrameRate(bool withBadOp) {
  char text[64];
  std::snprintf(
      text, sizeof text,
      withBadOp && machine.badOpcodeAddress != -1 ? "%s %d fps - Bad Op Found" : "%s %d fps",
      "Orvandine", framePacing.framesThisSecond);
  platform().setTitle(text);
}

void paceFrame(int framesPerSecond, double frameMs, bool withBadOp) {
  Platform& clock = platform();
  FramePacing& pacing = framePacing;
  pacing.framesThisSecond += 1;
  uint32_t now = clock.tickMs();
  pacing.lastTick = now;
  if (!pacing.unpaced) {
    if (pacing.framesThisSecond == framesPerSecond && now - pacing.secondStart < 1000)
      clock.sleepMs(1000 - now % 1000);
    const auto due = static_cast<int32_t>((pacing.framesThisSecond - 0.5) * frameMs);
    if (static_cast<int32_t>(now - pacing.secondStart) < due)
      clock.sleepMs(pacing.secondStart + static_cast<uint32_t>(due) - now);
    now = clock.tickMs();
  }
  pacing.lastTick = now;
  if (now - pacing.secondStart < 1000) return;
  showFrameRate(withBadOp);
  pacing.framesThisSecond = 0;
  uint32_t tick = clock.tickMs();
  pacing.secondStart = tick - tick % 1000;
}

}  // namespace

void runFrames() {
  machine.statusFlags &= static_cast<uint8_t>(~restartRequest);
  if (!machine.imageLoaded) {
    machine.running = false;
    leaveFrameLoop();
    return;
  }
  if (tvSystem() == tvPal) return runFramesPal();
  if (machine.statusFlags & inFrameLoop) return;
  machine.statusFlags |= inFrameLoop;
  resetPacing();
  pollPads();
  pollPads();
  rebaseCycles();
  while (machine.running) runNtscFrame();
  leaveFrameLoop();
}

void runOneFrame() {
  if (!machine.imageLoaded || (machine.statusFlags & inFrameLoop)) return;
  machine.statusFlags |= inFrameLoop;
  singleFrame = true;
  pollPads();
  rebaseCycles();
  if (tvSystem() == tvPal)
    runPalFrame();
  else
    runNtscFrame();
  singleFrame = false;
  leaveFrameLoop();
}

void resetPacing() {
  framePacing.framesThisSecond = 0;
  Platform& clock = platform();
  clock.sleepMs(1000 - clock.tickMs() % 1000);
  framePacing.secondStart = clock.tickMs();
}

void setFastForward(bool on) {
  if (framePacing.unpaced == on) return;
  framePacing.unpaced = on;
  if (on) return;
  const uint32_t now = platform().tickMs();
  const double frameMs = tvSystem() == tvPal ? 20.0 : 16.666666666666668;
  framePacing.secondStart = now - now % 1000;
  framePacing.framesThisSecond = static_cast<int>((now % 1000) / frameMs);
}

void paceFrameNtsc() { paceFrame(60, 16.666666666666668, true); }

void paceFramePal() { paceFrame(50, 20.0, false); }
