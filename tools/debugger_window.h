// The "Debugger" window: registers to read and change, a listing of the CPU's
// space to move through (labels, source lines, breakpoints), a hex view of
// CPU memory, the stack, a watch list, run control (break, continue, step
// into / over / out, next frame, to a scanline, to the cursor), breakpoints
// with conditions, labels, the trace and the .cdl code/data log. It works
// on the machine's debugger (core/debugger.h); running the machine is left
// to the main window's Run command, posted to it.
#pragma once

#include "platform/platform.h"

enum DebuggerControl : int {
  debuggerRegisters = 2101,
  debuggerFlags = 2102,
  debuggerPosition = 2103,
  debuggerStatus = 2104,
  debuggerListing = 2105,
  debuggerMemory = 2106,
  debuggerStack = 2107,
  debuggerRefreshBox = 2108,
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
  debuggerConditionEdit = 2127,
  debuggerTraceFramesEdit = 2130,
  debuggerTraceButton = 2131,
  debuggerGotoEdit = 2132,
  debuggerGotoButton = 2133,
  // The listing's moves.
  debuggerListingGotoEdit = 2140,
  debuggerListingGotoButton = 2141,
  debuggerToPcButton = 2142,
  debuggerFollowButton = 2143,
  debuggerBackButton = 2144,
  debuggerRunToCursorButton = 2145,
  debuggerPageUpButton = 2146,
  debuggerPageDownButton = 2147,
  debuggerToggleButton = 2148,
  // The registers, to change while stopped.
  debuggerAEdit = 2150,
  debuggerXEdit = 2151,
  debuggerYEdit = 2152,
  debuggerSEdit = 2153,
  debuggerPcEdit = 2154,
  debuggerNBox = 2155,
  debuggerVBox = 2156,
  debuggerDBox = 2157,
  debuggerIBox = 2158,
  debuggerZBox = 2159,
  debuggerCBox = 2160,
  debuggerSetRegistersButton = 2161,
  // The watch list.
  debuggerWatchEdit = 2170,
  debuggerWatchSizeList = 2171,
  debuggerWatchBaseList = 2172,
  debuggerWatchAddButton = 2173,
  debuggerWatchRemoveButton = 2174,
  debuggerWatchList = 2175,
  // Labels of the chosen line.
  debuggerLabelEdit = 2180,
  debuggerCommentEdit = 2181,
  debuggerSetLabelButton = 2182,
  // The code/data log in the common .cdl form.
  debuggerCdlRecordButton = 2190,
  debuggerCdlSaveButton = 2191,
  debuggerCdlLoadButton = 2192,
};

// Keys of the window (scan codes).
constexpr int debuggerBreakKey = 64;     // F6
constexpr int debuggerStepOutKey = 66;   // F8
constexpr int debuggerContinueKey = 67;  // F9
constexpr int debuggerStepOverKey = 68;  // F10
constexpr int debuggerStepIntoKey = 87;  // F11
constexpr int debuggerRunKey = 63;       // F5: continues too, as in other debuggers
// On the listing.
constexpr int debuggerToggleKey = 48;       // B: a breakpoint on the chosen line
constexpr int debuggerFollowKey = 33;       // F: follow the jump or call
constexpr int debuggerBackKey = 14;         // Backspace: back from it
constexpr int debuggerRunToCursorKey = 19;  // R
constexpr int debuggerPageUpKey = 201;
constexpr int debuggerPageDownKey = 209;

DialogTemplate debuggerTemplate();
void debuggerProc(Dialog& dialog, const DialogEvent& event);
// While the machine runs: the registers, the stack and the watch list.
void refreshDebuggerWhileRunning(Dialog& dialog);

// The machine stopped in the debugger: the window shows where.
void debuggerStopped();
