// Whole frames of an image, as orvandine-run runs them: the real start-up on
// the headless platform, the image loaded as the Open command loads it, then
// the Run command unthrottled. Reports frames per second ("fps").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/config_file.h"
#include "app/main_window.h"
#include "app/menu_table.h"
#include "app/shell.h"
#include "app/startup.h"
#include "cart/image.h"
#include "core/machine_state.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr int framesPerRun = 60;
constexpr int runCommandNumber = 40003;

// Started once and never destroyed: the machine's memory blocks are
// released through the platform when the process exits.
HeadlessPlatform* startedHost() {
  static HeadlessPlatform* host = [] {
    auto* platform = new HeadlessPlatform;
    installPlatform(platform);
    applyDefaultSettings();
    if (!platform->createMainWindow("Orvandine", Rect{150, 150, 406, 390}, mainMenu(),
                                    acceleratorTable(), mainWindowProc) ||
        initSubsystems() != 0)
      return static_cast<HeadlessPlatform*>(nullptr);
    platform->showMainWindow();
    finishStartup();
    return platform;
  }();
  return host;
}

void wholeFrames(benchmark::State& state, const std::string& image) {
  if (!std::filesystem::is_regular_file(image)) {
    state.SkipWithError(("no image " + image).c_str());
    return;
  }
  HeadlessPlatform* host = startedHost();
  if (!host) {
    state.SkipWithError("the headless start-up failed");
    return;
  }
  setImagePath(image);
  loadImage();
  if (!machine.imageLoaded) {
    state.SkipWithError(("could not load " + image).c_str());
    return;
  }
  int64_t frames = 0;
  host->setPumpHandler([&frames] {
    if (++frames % framesPerRun == 0) machine.running = false;
  });
  for (auto _ : state) runCommand(runCommandNumber);
  host->setPumpHandler(nullptr);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

const std::string binFolder = ORVANDINE_BIN_DIR;
const std::string sharedRoms = ORVANDINE_SHARED_ROMS;
const std::string testRoms = ORVANDINE_TEST_ROMS;

BENCHMARK_CAPTURE(wholeFrames, demo, binFolder + "/demo.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, nestest, sharedRoms + "/nestest.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, mmc1, testRoms + "/mapper_mmc1.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, mmc3, testRoms + "/mapper_mmc3.nes")->Unit(benchmark::kMillisecond);

}  // namespace
