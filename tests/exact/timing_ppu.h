// A stand-in for the dot PPU in the exact machine's tests: VBlank and NMI
// at their dots (set at line 241 dot 1, cleared at line 261 dot 1), $2002
// and $2000 as the CPU sees them, the other registers through the classic
// handlers, a frame every 262 lines of 341 dots, NTSC only and no picture.
// Enough for the CPU, APU and DMA suites that sync to VBlank.
#pragma once

// Puts the stand-in into the exact machine's PPU port.
void installTimingPpu();
