/*
 * Turns the runner's debugging options into calls on the shared debugger and reports how they
 * ended. startDebugging gives up at the first step that fails; finishDebugging, called after the
 * run, notes the stop reason, prints the break line and closes the log and the trace. Two
 * file-level variables carry the outcome and the breakpoint's name between the calls.
 */
#include "runner/debugging.h"

#include <cstdio>
#include <string>

#include "core/breakpoints.h"
#include "core/code_data_log.h"
#include "core/cpu_trace.h"
#include "core/debugger.h"
#include "core/frame_scheduler.h"
#include "core/image_symbols.h"
#include "core/machine_interface.h"

namespace {
// Kept past the session, whose end resets the machine's records.
bool reached = false;
std::string breakWhere;  // what the "not reached" line names

// A breakpoint as the debugger writes it ("write 0003 if value > $40"), or
// an address ("C5F5", "$C5F5", "0xC5F5") or label to execute.
bool setBreak(const std::string& given) {
  std::string error;
  std::optional<Breakpoint> breakpoint = parseBreakpoint(given, error);
  // Only an unknown kind leads to a second try as an address; a known kind with a mistake in the
  // rest keeps its own message.
  const bool bare = !breakpoint && error.rfind("unknown breakpoint kind", 0) == 0;
  if (bare) {
    std::string address = given;
    // The debugger's form of a hexadecimal address is tried: "0xC5F5" becomes "exec $C5F5".
    if (address.rfind("0x", 0) == 0 || address.rfind("0X", 0) == 0) address.replace(0, 2, "$");
    breakpoint = parseBreakpoint("exec " + address, error);
  }
  if (!breakpoint) {
    std::fprintf(stderr, "orvandine-run: bad --break %s: %s\n", given.c_str(), error.c_str());
    return false;
  }
  char address[8];
  std::snprintf(address, sizeof address, "%04X", breakpoint->first);
  // A bare label is named by the address it resolved to, a full breakpoint by the debugger's own
  // text.
  breakWhere = bare ? address : breakpointText(*breakpoint);
  addBreakpoint(*breakpoint);
  return true;
}

}  // namespace

bool startDebugging(const RunnerOptions& options) {
  reached = false;
  for (const std::string& file : options.symbolFiles) {
    std::string error;
    if (!loadSymbolFile(file, error)) {
      std::fprintf(stderr, "orvandine-run: could not load the symbols of %s: %s\n", file.c_str(),
                   error.c_str());
      return false;
    }
  }
  // The symbols have to be in place by now, since the text may be a label from one of those files.
  if (!options.breakText.empty() && !setBreak(options.breakText)) return false;
  if (!options.cdlFile.empty()) startCodeDataLog();
  return options.traceFile.empty() || startTrace(options.traceFile, 0);
}

bool breakReached() { return reached; }

bool finishDebugging(const RunnerOptions& options, int framesRun) {
  reached = lastStop().reason == StopReason::breakpoint;
  if (!options.breakText.empty()) {
    if (reached) {
      const uint32_t cycles = frameCycles();
      const FramePosition position = framePosition(cycles);
      std::printf("break: frame=%d scanline=%d dot=%d cycle=%u %s\n", framesRun, position.scanline,
                  position.dot, cycles, registerText().c_str());
    } else {
      std::printf("break: %s not reached in %d frames\n", breakWhere.c_str(), framesRun);
    }
  }
  bool written = true;
  if (!options.cdlFile.empty()) {
    stopCodeDataLog();
    std::string error;
    if (!writeCodeDataLog(options.cdlFile, error)) {
      std::fprintf(stderr, "orvandine-run: could not write the code/data log %s: %s\n",
                   options.cdlFile.c_str(), error.c_str());
      written = false;
    }
  }
  // stopTrace stands first so that the trace is closed even when the log could not be written.
  return stopTrace() && written;
}
