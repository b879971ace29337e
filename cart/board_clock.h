// The CPU-cycle clock of a board that asks for one. The board's time is kept
// in the CPU's cycle count of the current frame: every call of the board's
// clock goes through clockBoard, which moves it on, so the board's sound
// changes land at their CPU time in both timing models. In the classic model
// the frame's CPU steps are cut at the cycles the board asks for, and the
// board is caught up before each of its own handlers runs.
#pragma once

#include <cstdint>

#include "cart/plugin_abi.h"

// The board's clock, or null for a board without one.
void attachBoardClock(uint32_t (*boardClock)(uint32_t cycles));
bool boardClockAttached();
// Runs the board `cycles` on; returns the cycles until its next event.
uint32_t clockBoard(uint32_t cycles);
// The host extension's soundLevel: `cycle` counts from the start of the
// current clock call, or from now between calls.
void boardSoundLevel(uint32_t cycle, int32_t level);
// The CPU time of the current frame that such a `cycle` stands for.
int32_t boardSoundTime(uint32_t cycle);

// Classic model.
// A frame step of `cycles`, cut where the board asked to be clocked, with its
// IRQ line taken at each cut while the I flag is clear.
void runCpuCyclesClocked(uint32_t cycles);
// The board caught up with the CPU (after a step the debugger ran).
void catchUpBoard();
void takeBoardIrq();
// The end of the frame: the board caught up, so that its sound is in the
// frame, and its time moved to the next frame's cycle count.
void endBoardFrame();
// The handler the host installs for a board page: the board's own, or one
// that catches the board up first; and the board's handler behind it.
MapperWriteHandler clockedWriteHandler(uintptr_t page, MapperWriteHandler handler);
MapperReadHandler clockedReadHandler(uintptr_t page, MapperReadHandler handler);
MapperWriteHandler boardWriteHandler(uintptr_t page, MapperWriteHandler installed);
MapperReadHandler boardReadHandler(uintptr_t page, MapperReadHandler installed);
