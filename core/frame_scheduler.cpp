#include "core/frame_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "apu/apu.h"
#include "apu/sound_output.h"
#include "cart/board_clock.h"
#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "cart/read_substitution.h"
#include "core/cpu.h"
#include "core/cpu_run.h"
#include "core/debugger.h"
#include "core/exact_frame.h"
#include "core/front_end.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/timing_model.h"
#include "input/pads.h"
#include "platform/platform.h"
#include "ppu/ppu_state.h"
#include "ppu/renderer.h"
#include "ppu/video_output.h"
#include "core/memory_changes.h"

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

inline void clearStatusFlags() {
  ppu.vblankFlag = 0;
  ppu.spriteZeroHit = 0;
  ppu.spriteOverflow = 0;
}

inline void rebaseCycles() {
  machine.cycleCount -= machine.cycleTarget;
  machine.cycleTarget = 0;
}

inline void setVerticalBlankFlag() {
  ppu.vblankFlag = 0x80;
  noteMachineEvent(MachineEvent::vblankStart);
}

inline void nmiWhenEnabled() {
  if (ppu.control & 0x80) enterNmi();
}

inline void apuInterrupt() {
  if (static_cast<uint32_t>(earliestIrq()) <= machine.cycleCount) enterIrq();
}

// The end shared by both systems: the APU frame, sound, picture, pacing,
// pads and the window messages.
void endFrame(void (*pace)()) {
  endBoardFrame();
  apuEndFrame(static_cast<int32_t>(machine.cycleCount));
  sampleBufferEndFrame(static_cast<int32_t>(machine.cycleCount));
  fillSoundBuffer();
  rebaseCycles();
  presentFrame();
  frameEnded();
  if (!singleFrame) pace();
  pollPads();
  pumpMessages();
}

// The steps of one frame, written once for two kinds of frame. The plain
// frame runs each step as it comes. The resumable frame, which runs while
// the debugger watches, numbers its steps: when the debugger stops the CPU
// it skips the rest, and entered again with the number of the step it
// stopped in, it skips the steps done before and carries on in that one.
template <bool resumable>
class FrameSteps {
 public:
  explicit FrameSteps(int resumeAt = 0) : resumeAt_(resumeAt) {}

  void lock() {
    // A resumed frame locks the picture again; it was shown when the frame stopped.
    if (resumable && !halted_) ++next_;
    frame_ = beginFrame();
  }
  void run(uint32_t cycles) {
    if constexpr (resumable) {
      if (halted_) return;
      const int step = next_++;
      if (step < resumeAt_) return;
      // The step the frame stopped in has added its budget to the target already.
      if (runCpuCyclesWatched(step == resumeAt_ && resumeAt_ > 0 ? 0 : cycles)) {
        halted_ = true;
        haltedAt_ = step;
      }
      if (boardLines.cpuClock) {
        catchUpBoard();
        if (!halted_) takeBoardIrq();
      }
    } else if (boardLines.cpuClock) {
      runCpuCyclesClocked(cycles);
    } else {
      runCpuCycles(cycles);
    }
  }
  void act(void (*action)()) {
    if (due()) action();
  }
  void apu() {
    if (due()) apuAdvanceTo(static_cast<int32_t>(machine.cycleCount));
  }
  void scroll() {
    if (due() && renderingEnabled()) endLineScroll();
  }
  void hook(int line) {
    if (due() && frame_.hook) frame_.hook(static_cast<uintptr_t>(line), ppu.mask);
  }
  void draw(int line) {
    if (due()) renderLine(line, frame_.base, frame_.pitch);
  }
  void finish(void (*pace)()) {
    if (!due()) return;
    if (resumable) debuggerFrameEnding();
    endFrame(pace);
  }

  bool halted() const { return halted_; }
  int haltedAt() const { return haltedAt_; }

 private:
  bool due() {
    if constexpr (resumable) {
      if (halted_) return false;
      return next_++ >= resumeAt_;
    } else {
      return true;
    }
  }

  FrameContext frame_{};
  int next_ = 0;
  int resumeAt_;
  bool halted_ = false;
  int haltedAt_ = 0;
};

// The start of vertical blank: the flag, then the NMI when enabled.
template <class Frame>
void startVerticalBlank(Frame& f, uint32_t beforeFlag) {
  f.run(beforeFlag);
  f.apu();
  f.act(setVerticalBlankFlag);
  f.run(7);
  f.apu();
  f.act(nmiWhenEnabled);
}

// A visible line: drawn after `drawn` cycles, then the next line's hook and
// `blank` cycles of horizontal blank.
template <class Frame>
void visibleLine(Frame& f, int line, uint32_t drawn, uint32_t blank) {
  f.run(drawn);
  f.draw(line);
  f.apu();
  f.hook(line + 1);
  f.run(blank);
}

// The cycle budgets split every visible line where it is drawn, the rest
// going to horizontal blank, and add up to the real line length. A line is
// 341 PPU dots: 113 2/3 CPU cycles in NTSC (3 dots a cycle), so three lines
// take 114 + 113 + 114 cycles; 106 9/16 in PAL (3.2 dots a cycle), so sixteen
// lines take four times 107 + 106 + 107 + 106 cycles and one more.
template <class Frame>
void ntscFrame(Frame& f) {
  f.act(clearStatusFlags);
  f.lock();
  f.act(startFrameScroll);

  f.run(86);
  f.hook(0);
  f.apu();
  f.run(28);
  f.scroll();

  for (int line = 0; line < 240; line += 3) {
    visibleLine(f, line, 86, 28);
    f.scroll();
    visibleLine(f, line + 1, 85, 28);
    f.apu();
    f.scroll();
    visibleLine(f, line + 2, 86, 28);
    f.scroll();
  }

  startVerticalBlank(f, 107);
  f.hook(240);

  for (int line = 241; line < 259; line += 3) {
    f.run(113);
    f.hook(line);
    f.apu();
    f.run(114);
    f.hook(line + 1);
    f.apu();
    f.run(114);
    f.hook(line + 2);
    f.apu();
  }

  f.act(apuInterrupt);
  f.run(113);
  f.hook(259);
  f.run(114);
  f.hook(260);

  f.finish(paceFrameNtsc);
}

template <class Frame>
void palFrame(Frame& f) {
  f.act(clearStatusFlags);
  f.act(startFrameScroll);
  f.lock();
  f.act(startFrameScroll);

  f.run(80);
  f.hook(0);
  f.apu();
  f.run(27);
  f.scroll();

  for (int band = 0; band < 240; band += 16) {
    for (int line = band; line < band + 16; line += 2) {
      visibleLine(f, line, 80, 27);
      f.scroll();
      visibleLine(f, line + 1, 79, 27);
      f.scroll();
    }
    f.run(1);
  }

  startVerticalBlank(f, 100);
  f.hook(241);

  for (int line = 242; line < 312; line += 2) {
    f.run(106);
    f.apu();
    f.hook(line);
    f.run(107);
    f.hook(line + 1);
    f.apu();
  }

  f.act(apuInterrupt);
  f.run(5);

  f.finish(paceFramePal);
}

// A frame the debugger stopped in: its system and the step it stopped in.
struct SuspendedFrame {
  bool waiting = false;
  bool pal = false;
  int step = 0;
};

SuspendedFrame suspended;

// A frame while the debugger watches, from its start or from the step it
// stopped in; false when the debugger stopped it (again).
bool runWatchedFrame(bool pal, int resumeAt) {
  if (resumeAt == 0) debuggerFrameStarted();
  FrameSteps<true> steps(resumeAt);
  pal ? palFrame(steps) : ntscFrame(steps);
  if (!steps.halted()) return true;
  suspended = SuspendedFrame{true, pal, steps.haltedAt()};
  // The window shows the lines drawn so far over the last frame's.
  presentFrame();
  debuggerHalted();
  return false;
}

// One frame of the loop: the plain one, unless the debugger or an observer
// that may stop the machine watches, or a frame they stopped waits to be
// finished, whatever system that frame began in.
void runFrame(bool pal) {
  // The companion editor may have changed the ROM behind a Game Genie code.
  refreshReadSubstitutions();
  if (suspended.waiting) {
    const SuspendedFrame frame = std::exchange(suspended, SuspendedFrame{});
    runWatchedFrame(frame.pal, frame.step);
    return;
  }
  // Whatever ran between two frames may have changed memory.
  noteMemoryChanged();
  frameStarting();
  if (debugWatching || observersMayStop) {
    runWatchedFrame(pal, 0);
  } else {
    FrameSteps<false> steps;
    pal ? palFrame(steps) : ntscFrame(steps);
  }
}

// Going on with a stopped frame, or running to the debugger's next stop, does
// not wait for the next whole second.
bool continuingForDebugger() { return suspended.waiting || debuggerStopPending(); }

void leaveFrameLoop() { machine.statusFlags &= static_cast<uint8_t>(~inFrameLoop); }

void runFramesPal() {
  if (machine.statusFlags & inFrameLoop) return;
  machine.statusFlags |= inFrameLoop;
  if (!continuingForDebugger()) resetPacing();
  pollPads();
  pollPads();
  if (!machine.imageLoaded) {
    machine.running = false;
    leaveFrameLoop();
    return;
  }
  // A stopped frame goes on with its own counters.
  if (!suspended.waiting) {
    rebaseCycles();
    machine.effectiveAddress = 0;
  }
  while (machine.running) runFrame(true);
  leaveFrameLoop();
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
  frameRateMeasured(pacing.framesThisSecond, withBadOp && machine.badOpcodeAddress != -1);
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
  if (exactTiming()) return runExactFrames();
  if (tvSystem() == tvPal) return runFramesPal();
  if (machine.statusFlags & inFrameLoop) return;
  machine.statusFlags |= inFrameLoop;
  if (!continuingForDebugger()) resetPacing();
  pollPads();
  pollPads();
  if (!suspended.waiting) rebaseCycles();
  while (machine.running) runFrame(false);
  leaveFrameLoop();
}

void runOneFrame() {
  if (exactTiming()) return runExactOneFrame();
  if (!machine.imageLoaded || (machine.statusFlags & inFrameLoop)) return;
  machine.statusFlags |= inFrameLoop;
  singleFrame = true;
  pollPads();
  // A frame the debugger stopped in is finished rather than begun anew.
  if (!suspended.waiting) rebaseCycles();
  runFrame(tvSystem() == tvPal);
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

void forgetStoppedFrame() {
  // The rest of the stopped frame's cycle budget goes with it.
  if (suspended.waiting) machine.cycleTarget = 0;
  suspended = SuspendedFrame{};
}

FramePosition framePosition(uint32_t frameCycles) {
  if (exactTiming()) return exactFramePosition();
  const bool pal = tvSystem() == tvPal;
  // 3 dots a cycle in NTSC, 3.2 in PAL; the frame begins with the pre-render line.
  const uint64_t dots = pal ? uint64_t{frameCycles} * 16 / 5 : uint64_t{frameCycles} * 3;
  const int lines = pal ? 312 : 262;
  const auto line = static_cast<int>(std::min<uint64_t>(dots / 341, lines));
  return FramePosition{line == 0 || line == lines ? lines - 1 : line - 1,
                       static_cast<int>(dots % 341)};
}
