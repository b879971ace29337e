#include "runner/debugging.h"

#include <cstdio>

#include "core/breakpoints.h"
#include "core/cpu_trace.h"
#include "core/debugger.h"
#include "core/frame_scheduler.h"
#include "core/image_symbols.h"
#include "core/machine_interface.h"

namespace {
// Kept past the session, whose end resets the machine's records.
bool reached = false;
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
  if (options.breakAddress)
    addBreakpoint(Breakpoint{BreakKind::execute, *options.breakAddress, *options.breakAddress});
  return options.traceFile.empty() || startTrace(options.traceFile, 0);
}

bool breakReached() { return reached; }

bool finishDebugging(const RunnerOptions& options, int framesRun) {
  reached = lastStop().reason == StopReason::breakpoint;
  if (options.breakAddress) {
    if (reached) {
      const uint32_t cycles = frameCycles();
      const FramePosition position = framePosition(cycles);
      std::printf("break: frame=%d scanline=%d dot=%d cycle=%u %s\n", framesRun, position.scanline,
                  position.dot, cycles, registerText().c_str());
    } else {
      std::printf("break: %04X not reached in %d frames\n", *options.breakAddress, framesRun);
    }
  }
  return stopTrace();
}
