#include "core/exact_machine.h"

#include "apu/apu_channels.h"
#include "apu/exact_apu.h"
#include "apu/sample_buffer.h"
#include "cart/board_lines.h"
#include "core/exact_bus.h"
#include "core/exact_cpu.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "ppu/dot_ppu.h"

void resetExactMachine(bool powerUp) {
  ExactMachine& m = exactMachine;
  const bool pal = tvSystem() == tvPal;
  if (powerUp) {
    m = ExactMachine{};
    m.ticksPerCycle = pal ? 16 : 12;
    m.ticksPerDot = pal ? 5 : 4;
    // Until a frame locks the picture the PPU draws nowhere.
    dotPpuSetPicture(nullptr, 0);
    dotPpuPowerUp();
    exactApuPowerUp(m.cycle, pal);
    // The console's own clock, so that a frame of 29780.5 (33247.5) cycles
    // gives the sound of one 60th (50th) of a second.
    sampleBuffer.setClockRate(pal ? 1662375 : 1786830);
  } else {
    m.dmaPending = false;
    m.dmcRequest = false;
    m.oamRequest = false;
    m.nmiPending = false;
    m.irqSources = 0;
    dotPpuReset();
    exactApuReset(m.cycle);
  }
  apuState.dmc.reader = exactDmcRequest;
  m.boardCycle = m.cycle;
  m.boardEvent = boardLines.cpuClock ? m.cycle : neverCycle;
  m.ppuEvent = m.cycle;
  m.apuEvent = m.cycle;
  scheduleEvents();
  machine.cycleCount = 0;
  machine.cycleTarget = 0;
  machine.effectiveAddress = 0;
  // A frame the debugger stopped in cannot go on after a reset.
  forgetStoppedFrame();
  powerUp ? exactCpuPowerUp() : exactCpuReset();
}
