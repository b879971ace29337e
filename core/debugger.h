// Run control of the debugger: where the machine stops next, why it stopped,
// and the questions that the frame loop and the watched interpreter ask.
//
// The machine stops only at instruction boundaries, inside a frame: the frame
// loop keeps the frame where it stopped and `running` is cleared; running
// the machine again (the Run command) carries on with that frame.
#pragma once

#include <cstdint>
#include <string>

enum class StopReason { none, breakpoint, step, frame, scanline, request, address };

struct DebugStop {
  StopReason reason = StopReason::none;
  int breakpoint = -1;  // its place in breakpoints() when a breakpoint stopped the machine
  uint16_t pc = 0;
};

// Whether frames run with a look at every instruction boundary: a stop is
// asked for, an undefined-opcode breakpoint is enabled or a trace is being
// written (the other breakpoints watch through the machine's observers).
// Kept current by every change of those.
extern bool debugWatching;

// Each arranges where the machine stops next; running it is up to the caller.
void requestBreak();             // before the next instruction
void stepInto();                 // after one instruction
void stepOver();                 // after one instruction, a JSR's routine included
void stepOut();                  // after the RTS (or RTI) that leaves the current routine
void runToNextFrame();           // before the first instruction of the next frame
void runToScanline(int line);    // at the next instruction on that line, after leaving it
void runToAddress(uint16_t pc);  // before the next instruction there (run to cursor)
void continueToBreakpoint();     // only breakpoints stop the machine

// Whether a stop other than a breakpoint is asked for.
bool debuggerStopPending();

const DebugStop& lastStop();
// "Breakpoint 2: write 0003", "Step", ... for the last stop.
std::string stopText();
// "A:00 X:00 Y:00 S:FD P:24 PC:C5F5"
std::string registerText();
// "Negative 0  Overflow 0  Decimal 0  Interrupt 1  Zero 0  Carry 0"
std::string flagText();

// Told when the machine stopped in the debugger (the frame is kept by then).
void setDebugStopListener(void (*listener)());

// ---- for the frame loop and the watched interpreter ----
bool debuggerStopsBefore(uint16_t pc);
void debuggerFrameStarted();
void debuggerFrameEnding();
void debuggerHalted();
// Recomputes debugWatching.
void updateWatching();

// Back to no breakpoints, no stop, no trace.
void resetDebugger();
