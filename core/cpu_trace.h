// The trace: one line for every instruction the machine runs, in the CPU log
// line form
//   C000  4C F5 C5  JMP $C5F5                       A:00 X:00 Y:00 P:24 SP:FD PPU:261, 21 CYC:7
// address, bytes, instruction with what it touches, the registers before it,
// the scanline and dot, and the CPU cycles counted from the start of the
// frame in which the trace began. Written beside its file and put in place
// when it ends, so a trace that fails leaves any earlier file as it was; a
// pipe or device is written as the trace goes.
#pragma once

#include <cstdint>
#include <string>

// Traces the next `frames` frames (0: until stopTrace). A file that cannot be
// written is reported and nothing starts.
bool startTrace(const std::string& path, int frames);
// Ends the trace and puts its file in place; false, reported, when that
// failed or the trace had to end early because its file took no more.
bool stopTrace();
bool traceActive();
// Ends the trace without putting its file in place.
void dropTrace();
// The path of the last trace that was put in place, and its line count.
const std::string& lastTracePath();
uint64_t lastTraceLines();

void traceInstruction(uint16_t pc);
// At the end of every frame, before the cycle counters are rebased.
void traceFrameEnding();

// The line of the instruction at `pc`, with `cycles` in its CYC field.
std::string traceLine(uint16_t pc, uint64_t cycles);
