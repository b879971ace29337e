// The exact machine's 6502: every cycle one bus access, dummy reads and
// writes included; interrupts polled at the end of each instruction's
// second-to-last cycle, NMI taken on an edge and IRQ on a level; an NMI that
// arrives during a BRK or IRQ sequence takes its vector. The registers are
// the classic CPU's (machine.cpu), so the tools and states see one CPU.
#pragma once

#include <cstdint>

// Runs instructions until the PPU has finished a picture. The watched run
// tells the machine's observers of every data access, asks them and the
// debugger before every instruction and returns true when they stopped it
// there; a later run carries on from that instruction.
void runExactCpu();
bool runExactCpuWatched();

// The 2A03's power-up and reset: the reset sequence of 7 cycles, which reads
// the stack three times (S - 3) and the vector at $FFFC; I set.
void exactCpuPowerUp();
void exactCpuReset();
