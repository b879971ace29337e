// The runner's use of the debugger: a breakpoint at --break and a trace of
// the whole run into --trace, through the same machinery as the window.
#pragma once

#include "runner/options.h"

// Once the image is loaded: the symbol files, the breakpoint, the trace and
// the code/data log;
// false when a symbol file cannot be read or the trace file cannot be written
// (the message has been shown).
bool startDebugging(const RunnerOptions& options);
// After the run: puts the trace in place, writes the code/data log and
// prints where the break stopped the machine, `framesRun` frames after the
// start. False when the trace or the log could not be written.
bool finishDebugging(const RunnerOptions& options, int framesRun);
// Whether --break stopped the machine; the exit status when it did not.
bool breakReached();
constexpr int exitBreakNotReached = 3;
