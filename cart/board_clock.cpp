#include "cart/board_clock.h"

#include <algorithm>

#include "apu/expansion_sound.h"
#include "cart/board_lines.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/machine_state.h"
#include "core/timing_model.h"

namespace {

uint32_t (*boardCpuClock)(uint32_t) = nullptr;
// The cycle count the board has been run to, and where its sound changes
// count from.
uint32_t clockedTo = 0;
uint32_t soundBase = 0;
// Cycles after clockedTo at which the board wants its next call.
uint32_t dueIn = 0;

// A count that moved back (a reset, a loaded state) or leapt ahead starts the
// board's time anew instead of running it through a frame it never saw.
constexpr int32_t longestCatchUp = 1 << 20;
// While the board holds its IRQ line up and the I flag keeps it out, the
// steps stay this short, so the interrupt follows a CLI closely.
constexpr uint32_t maskedIrqPoll = 16;

MapperWriteHandler boardWrites[16] = {};
MapperReadHandler boardReads[16] = {};

void clockedWrite(uintptr_t page, uintptr_t offset, uintptr_t value) {
  catchUpBoard();
  boardWrites[page](page, offset, value);
}

uintptr_t clockedRead(uintptr_t page, uintptr_t offset) {
  catchUpBoard();
  return boardReads[page](page, offset);
}

void restartBoardTime() { clockedTo = soundBase = machine.cycleCount; }

// The exact machine catches the board up itself before every access.
bool catchesUpItself() { return exactTiming(); }

}  // namespace

void attachBoardClock(uint32_t (*boardClock)(uint32_t cycles)) {
  boardCpuClock = boardClock;
  boardLines.cpuClock = boardClock ? clockBoard : nullptr;
  restartBoardTime();
  dueIn = 0;
}

bool boardClockAttached() { return boardCpuClock != nullptr; }

uint32_t clockBoard(uint32_t cycles) {
  soundBase = clockedTo;
  clockedTo += cycles;
  dueIn = boardCpuClock(cycles);
  soundBase = clockedTo;
  return dueIn;
}

int32_t boardSoundTime(uint32_t cycle) {
  return std::max(static_cast<int32_t>(soundBase + cycle), 0);
}

void boardSoundLevel(uint32_t cycle, int32_t level) { expansionLevel(boardSoundTime(cycle), level); }

void catchUpBoard() {
  if (!boardCpuClock) return;
  const auto behind = static_cast<int32_t>(machine.cycleCount - clockedTo);
  if (behind == 0) return;
  if (behind < 0 || behind > longestCatchUp) {
    restartBoardTime();
    return;
  }
  clockBoard(static_cast<uint32_t>(behind));
}

void takeBoardIrq() {
  if (boardLines.irqLine && !machine.cpu.interruptDisable) enterIrq();
}

void runCpuCyclesClocked(uint32_t cycles) {
  const uint32_t end = machine.cycleTarget + cycles;
  while (static_cast<int32_t>(end - machine.cycleTarget) > 0) {
    const uint32_t left = end - machine.cycleTarget;
    const uint32_t wait =
        boardLines.irqLine && machine.cpu.interruptDisable ? std::min(dueIn, maskedIrqPoll) : dueIn;
    const int64_t untilDue = int64_t{clockedTo} + wait - machine.cycleTarget;
    const auto step = static_cast<uint32_t>(std::clamp<int64_t>(untilDue, 1, left));
    runCpuCycles(step);
    catchUpBoard();
    takeBoardIrq();
  }
}

void endBoardFrame() {
  if (!boardCpuClock) return;
  catchUpBoard();
  // The frame scheduler takes cycleTarget off the cycle count next.
  clockedTo -= machine.cycleTarget;
  soundBase = clockedTo;
}

MapperWriteHandler clockedWriteHandler(uintptr_t page, MapperWriteHandler handler) {
  if (!boardCpuClock || catchesUpItself() || handler == defaultWrite || page >= 16) return handler;
  boardWrites[page] = handler;
  return clockedWrite;
}

MapperReadHandler clockedReadHandler(uintptr_t page, MapperReadHandler handler) {
  if (!boardCpuClock || catchesUpItself() || handler == defaultRead || page >= 16) return handler;
  boardReads[page] = handler;
  return clockedRead;
}

MapperWriteHandler boardWriteHandler(uintptr_t page, MapperWriteHandler installed) {
  return installed == clockedWrite && page < 16 ? boardWrites[page] : installed;
}

MapperReadHandler boardReadHandler(uintptr_t page, MapperReadHandler installed) {
  return installed == clockedRead && page < 16 ? boardReads[page] : installed;
}
