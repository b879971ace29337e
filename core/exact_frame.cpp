#include "core/exact_frame.h"

#include "apu/apu.h"
#include "apu/exact_apu.h"
#include "apu/sound_output.h"
#include "cart/read_substitution.h"
#include "core/debugger.h"
#include "core/exact_bus.h"
#include "core/exact_cpu.h"
#include "core/exact_machine.h"
#include "core/front_end.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_changes.h"
#include "input/pads.h"
#include "ppu/dot_ppu.h"
#include "ppu/video_output.h"

namespace {

// Set while runExactOneFrame runs its frame: its end neither waits nor counts.
bool singleFrame = false;

// The PPU draws into the window's picture from here on.
void lockPicture() {
  const FrameBuffer frame = lockFrame();
  dotPpuSetPicture(frame.base, frame.pitch);
}

void syncCycleCount() {
  machine.cycleCount = static_cast<uint32_t>(exactMachine.cycle - exactMachine.frameStart);
}

void endFrame() {
  ExactMachine& m = exactMachine;
  m.frameEnded = false;
  m.frameOpen = false;
  syncCycleCount();
  if (debugWatching) debuggerFrameEnding();
  endExactBoardFrame();
  const int32_t length = exactApuEndFrame(m.cycle);
  sampleBufferEndFrame(length);
  fillSoundBuffer();
  m.frameStart = m.cycle;
  machine.cycleCount = 0;
  presentFrame();
  frameEnded();
  if (!singleFrame) tvSystem() == tvPal ? paceFramePal() : paceFrameNtsc();
  pollPads();
  pumpMessages();
}

// The frame from where the machine stands; false when the debugger or an
// observer stopped it.
bool runFrame() {
  // The companion editor may have changed the ROM behind a Game Genie code.
  refreshReadSubstitutions();
  ExactMachine& m = exactMachine;
  const bool starting = !m.frameOpen;
  if (starting) {
    // Whatever ran between two frames may have changed memory.
    noteMemoryChanged();
    frameStarting();
  }
  // A frame the debugger stopped locks the picture again: it was shown then.
  lockPicture();
  m.frameOpen = true;
  // A breakpoint on the PPU's fetches may have been set since the PPU told
  // the CPU when to look at it next.
  if (observedEvents & eventBit(MachineEvent::ppuFetch)) ppuEventNow();
  if (!debugWatching && !cpuObserved) {
    runExactCpu();
  } else {
    if (starting && debugWatching) debuggerFrameStarted();
    if (runExactCpuWatched()) {
      syncCycleCount();
      // The window shows the lines drawn so far over the last frame's.
      presentFrame();
      debuggerHalted();
      return false;
    }
  }
  endFrame();
  return true;
}

void leaveFrameLoop() { machine.statusFlags &= static_cast<uint8_t>(~inFrameLoop); }

}  // namespace

void runExactFrames() {
  if (machine.statusFlags & inFrameLoop) return;
  machine.statusFlags |= inFrameLoop;
  // Going on with a stopped frame, or to the debugger's next stop, does not
  // wait for the next whole second.
  if (!exactMachine.frameOpen && !debuggerStopPending()) resetPacing();
  pollPads();
  pollPads();
  while (machine.running) runFrame();
  leaveFrameLoop();
}

void runExactOneFrame() {
  if (!machine.imageLoaded || (machine.statusFlags & inFrameLoop)) return;
  machine.statusFlags |= inFrameLoop;
  singleFrame = true;
  pollPads();
  runFrame();
  singleFrame = false;
  leaveFrameLoop();
}

FramePosition exactFramePosition() {
  dotPpuRunTo(tickOfCycle(exactMachine.cycle));
  return FramePosition{dotPpuScanline(), dotPpuDot()};
}
