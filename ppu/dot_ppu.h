// The dot-based PPU of the exact timing model: 341 dots a line, the
// hardware's fetch pipeline, sprite evaluation and register timing. It runs
// lazily: nothing happens until the CPU asks it to catch up to a master-clock
// tick, and then it runs every dot up to that tick. The registers, scroll
// latches and memories it works on are the machine's one PpuState, kept
// current for the viewers, the register view and the state sections.
//
// Master ticks: a dot is 4 ticks on NTSC and 5 on PAL (a CPU cycle 12 and 16).
#pragma once

#include <cstdint>

// Power-up and reset of the 2C02 / 2C07. Power-up puts dot 0 of line 0 at
// tick 0, takes the TV system from the machine and clears the registers (the
// memories are the machine's hard reset's); reset clears the registers the
// console's reset line clears, and writes to $2000, $2001, $2005 and $2006
// are then ignored until the pre-render line. At power-up they are taken at
// once, as a Famicom's PPU takes them: programs that wait for one vertical
// blank only, as many demos do, would otherwise set up nothing.
void dotPpuPowerUp();
void dotPpuReset();

// Runs every dot whose time is <= masterTick. Where nothing the CPU can see
// without a register access would change, the dots may be run later, before
// anything that could tell.
void dotPpuRunTo(uint64_t masterTick);

// $2000-$3FFF (mirrored every 8 bytes) at the time run to.
uint8_t dotPpuReadRegister(uint16_t address);
void dotPpuWriteRegister(uint16_t address, uint8_t value);

// The /NMI output at the time run to: true while asserted.
bool dotPpuNmiLine();
// The earliest tick at which something the CPU must see without reading a
// PPU register can happen: the NMI line changing, the frame ending, the
// delayed $2006 copy, a board's scanline hook or, for a board that listens
// to the PPU bus, an A12 rise or a line's first name fetch. Never later than
// the event; it may be earlier.
uint64_t dotPpuNextEvent();
// True once per finished picture; the picture ends as vertical blank begins.
bool dotPpuTakeFrameEnd();

// Where the PPU is: the next dot to run. Lines 0-239 are visible, 240 is
// post-render, the vertical blank follows; the last line (261 NTSC, 311 PAL)
// is the pre-render line.
int dotPpuScanline();
int dotPpuDot();
int dotPpuLinesPerFrame();
int dotPpuPreRenderLine();
uint64_t dotPpuTickOfNextDot();

// Runs the dots left for later now: before PpuState is looked at directly.
void dotPpuCatchUp();
// Runs every dot whose time is <= masterTick now, as before something that
// changes what the dots fetch (a board's bank switch).
void dotPpuCatchUpTo(uint64_t masterTick);

// The picture being drawn: the locked frame (base, pitch in pixels) or null
// for none, in which case lines are drawn into a scratch row.
void dotPpuSetPicture(void* base, int pitch);

// The tick of the dot whose bus access is in progress; valid inside a call of
// boardLines.ppuAddress, for boards that time what they hear.
uint64_t dotPpuBusTick();
