// orvandine-run: the machine without a window, for scripts, checks and timing.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "runner/debugging.h"
#include "runner/options.h"
#include "runner/session.h"
#include "runner/stop_signals.h"
#include "runner/test_result.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "orvandine-run: %s\n%s", error.c_str(), usageText());
    return 1;
  }
  if (options->help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (options->listBoards) {
    std::string list;
    if (!listBoards(list, error)) {
      std::fprintf(stderr, "orvandine-run: %s\n", error.c_str());
      return 1;
    }
    std::fputs(list.c_str(), stdout);
    return 0;
  }
  // Both calls come before the session starts, so that signals during the run or while writing
  // files are already handled.
  watchStopSignals();
  takeWriteSignalsAsErrors();
  RunResult result;
  if (!runSession(*options, result, error)) {
    std::fprintf(stderr, "orvandine-run: %s\n", error.c_str());
    return 1;
  }
  // A run that took no measurable time reports 0 instead of dividing by zero; 600 timed frames in
  // 2000 ms give 300.
  const double fps =
      result.milliseconds > 0 ? result.timedFrames * 1000.0 / result.milliseconds : 0;
  std::printf("frames=%d ms=%.0f fps=%.0f badop=%d crc=%08X\n", result.frames, result.milliseconds,
              fps, result.badOpcode ? 1 : 0, result.crc);
  // With --break the status tells only whether the breakpoint was hit, ahead of signals, scripts
  // and CRCs. A failed load or output falls through to the checks below and their statuses.
  if (!options->breakText.empty() && result.loaded && result.outputsWritten)
    return breakReached() ? 0 : exitBreakNotReached;
  if (result.stopSignal != 0)
    std::fprintf(stderr, "orvandine-run: stopped by signal %d after %d frames\n", result.stopSignal,
                 result.frames);
  // A script that failed or chose its status has the last word.
  if (result.scriptStatus && *result.scriptStatus != 0) return *result.scriptStatus;
  // Fewer frames than asked count as a full run only when the session says it ended early on
  // purpose.
  bool ran = result.loaded && result.stopSignal == 0 &&
             (result.frames == result.framesAsked || result.endedEarly) && result.outputsWritten &&
             result.stateDone;
  // After a complete run this branch returns in either case, so the CRC comparison below is not
  // made with --until-result.
  if (options->untilResult && ran) {
    if (!result.testStatus) {
      std::fprintf(stderr, "orvandine-run: no result at $6000 after %d frames\n", result.frames);
      return exitNoTestResult;
    }
    return *result.testStatus == 0 ? exitTestPassed : exitTestFailed;
  }
  // An incomplete run fails anyway, so its CRC is not compared.
  if (ran && result.expectedCrc && *result.expectedCrc != result.crc) {
    std::fprintf(stderr, "orvandine-run: the last picture's CRC is %08X, expected %08X\n",
                 result.crc, *result.expectedCrc);
    ran = false;
  }
  return ran ? 0 : 1;
}
