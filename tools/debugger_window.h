// The "Debugger" window: registers, a disassembly around PC guided by the
// code/data log, a hex view of CPU memory, run control (break, continue, step
// into / over / out, next frame, to a scanline), breakpoints and the trace.
// It works on the machine's debugger (core/debugger.h); running the machine
// is left to the main window's Run command, posted to it.
#pragma once

#include "platform/platform.h"

enum DebuggerControl : int {
  debuggerRegisters = 2101,
  debuggerFlags = 2102,
  debuggerPosition = 2103,
  debuggerStatus = 2104,
  debuggerListing = 2105,
  debuggerMemory = 2106,
  debuggerBreakButton = 2110,
  debuggerContinueButton = 2111,
  debuggerStepIntoButton = 2112,
  debuggerStepOverButton = 2113,
  debuggerStepOutButton = 2114,
  debuggerNextFrameButton = 2115,
  debuggerScanlineButton = 2116,
  debuggerScanlineEdit = 2117,
  debuggerKindList = 2120,
  debuggerAddressEdit = 2121,
  debuggerBankEdit = 2122,
  debuggerAddButton = 2123,
  debuggerBreakpointList = 2124,
  debuggerEnableButton = 2125,
  debuggerRemoveButton = 2126,
  debuggerTraceFramesEdit = 2130,
  debuggerTraceButton = 2131,
  debuggerGotoEdit = 2132,
  debuggerGotoButton = 2133,
};

// Keys of the window (scan codes).
constexpr int debuggerBreakKey = 64;     // F6
constexpr int debuggerStepOutKey = 66;   // F8
constexpr int debuggerContinueKey = 67;  // F9
constexpr int debuggerStepOverKey = 68;  // F10
constexpr int debuggerStepIntoKey = 87;  // F11
constexpr int debuggerRunKey = 63;       // F5: continues too, as in other debuggers

DialogTemplate debuggerTemplate();
void debuggerProc(Dialog& dialog, const DialogEvent& event);

// The machine stopped in the debugger: the window shows where.
void debuggerStopped();
