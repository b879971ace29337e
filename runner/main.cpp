// orvandine-run: the machine without a window, for scripts, checks and timing.
#include <cstdio>
#include <string>

#include "runner/debugging.h"
#include "runner/options.h"
#include "runner/session.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "orvandine-run: %s\n%s", error.c_str(), usageText());
    return 1;
  }
  RunResult result;
  if (!runSession(*options, result, error)) {
    std::fprintf(stderr, "orvandine-run: %s\n", error.c_str());
    return 1;
  }
  const double fps = result.milliseconds > 0 ? result.frames * 1000.0 / result.milliseconds : 0;
  std::printf("frames=%d ms=%.0f fps=%.0f badop=%d crc=%08X\n", result.frames, result.milliseconds,
              fps, result.badOpcode ? 1 : 0, result.crc);
  if (options->breakAddress && result.loaded && result.outputsWritten)
    return breakReached() ? 0 : exitBreakNotReached;
  bool ran = result.loaded && result.frames == options->frames && result.outputsWritten;
  return ran ? 0 : 1;
}
