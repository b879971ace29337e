// Whole frames of an image, as orvandine-run runs them: the machine's start-up
// on the headless platform, the image loaded as the Open command loads it,
// then frames unthrottled. Reports frames per second ("fps").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "cart/image.h"
#include "cart/image_path.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "core/tv_system.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr int framesPerRun = 60;

// The pump at the end of every frame counts it and ends a run of framesPerRun.
class FrameCounter : public FrontEnd {
 public:
  BoxResult showBox(const std::string&, BoxKind kind) override {
    return kind == BoxKind::ok ? BoxResult::ok : BoxResult::no;
  }
  void pumpMessages() override {
    if (++frames % framesPerRun == 0) machine.running = false;
  }
  int64_t frames = 0;
};

FrameCounter counter;

// Started once and never shut down, as the runner's machine stays up for its run.
bool startedMachine() {
  static bool started = [] {
    installPlatform(new HeadlessPlatform);
    installProgram(ProgramParts{.frontEnd = &counter});
    if (!createMainWindow() || initSubsystems() != startupDone) return false;
    platform().showMainWindow();
    switchMode(tvSystem());
    return true;
  }();
  return started;
}

void wholeFrames(benchmark::State& state, const std::string& image) {
  if (!std::filesystem::is_regular_file(image)) {
    state.SkipWithError(("no image " + image).c_str());
    return;
  }
  if (!startedMachine()) {
    state.SkipWithError("the headless start-up failed");
    return;
  }
  setImagePath(image);
  loadImage();
  if (!machine.imageLoaded) {
    state.SkipWithError(("could not load " + image).c_str());
    return;
  }
  const int64_t first = counter.frames;
  for (auto _ : state) {
    machine.running = true;
    runFrames();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(counter.frames - first), benchmark::Counter::kIsRate);
}

const std::string binFolder = ORVANDINE_BIN_DIR;
const std::string sharedRoms = ORVANDINE_SHARED_ROMS;
const std::string testRoms = ORVANDINE_TEST_ROMS;

BENCHMARK_CAPTURE(wholeFrames, demo, binFolder + "/demo.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, nestest, sharedRoms + "/nestest.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, mmc1, testRoms + "/mapper_mmc1.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, mmc3, testRoms + "/mapper_mmc3.nes")->Unit(benchmark::kMillisecond);

}  // namespace
