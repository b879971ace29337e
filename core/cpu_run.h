// The interpreters' other run loops: the logging one, chosen by runCpuCycles
// while the CPU log is active, and the watched ones, which the frame loop
// runs instead of runCpuCycles while the debugger or an observer watches.
#pragma once

#include <cstdint>

void runCpuCyclesLogged(uint32_t cycles);
// As runCpuCycles, but stops at the instruction boundary where the debugger
// asks to and returns true; a call with 0 cycles then carries on from there.
bool runCpuCyclesWatched(uint32_t cycles);
bool runCpuCyclesLoggedWatched(uint32_t cycles);
// What the watched run loops ask before every instruction: the machine's
// observers, then the debugger when it watches.
bool watchedStopBefore(uint16_t pc);
