// Whole frames of an image, as orvandine-run runs them: the machine's start-up
// on the headless platform, the image loaded as the Open command loads it,
// then frames unthrottled. Reports frames per second ("fps").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_machine.h"
#include "core/frame_scheduler.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"

namespace {

bool noteWrite(void*, CpuAccess, uint16_t, uint8_t) { return false; }

void wholeFrames(benchmark::State& state, const std::string& image, bool exact = false) {
  if (!std::filesystem::is_regular_file(image)) {
    state.SkipWithError(("no image " + image).c_str());
    return;
  }
  if (!startedMachine()) {
    state.SkipWithError("the headless start-up failed");
    return;
  }
  // The image's load makes the hard reset of the model chosen.
  machine.exactTiming = exact;
  if (!loadBenchImage(image)) {
    state.SkipWithError(("could not load " + image).c_str());
    return;
  }
  const int64_t first = framesRun();
  for (auto _ : state) {
    machine.running = true;
    runFrames();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(framesRun() - first), benchmark::Counter::kIsRate);
}

const std::string binFolder = ORVANDINE_BIN_DIR;
const std::string sharedRoms = ORVANDINE_SHARED_ROMS;
const std::string testRoms = ORVANDINE_TEST_ROMS;

BENCHMARK_CAPTURE(wholeFrames, demo, binFolder + "/demo.nes")->Unit(benchmark::kMillisecond);
// The cycle-stepped machine with its dot PPU.
BENCHMARK_CAPTURE(wholeFrames, demoExact, binFolder + "/demo.nes", true)
    ->Unit(benchmark::kMillisecond);
// A picture split many times a frame: register writes on most lines.
BENCHMARK_CAPTURE(wholeFrames, rasterDemo, sharedRoms + "/RasterDemo.NES")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, rasterDemoExact, sharedRoms + "/RasterDemo.NES", true)
    ->Unit(benchmark::kMillisecond);

// The same frames with an observer on writes to one address the demo never
// writes: what a script's memory.registerwrite costs while nothing happens.
void watchingOneWrite(benchmark::State& state, const std::string& image) {
  const int id =
      addCpuObserver(CpuObserver{accessWrite, 0x0700, 0x0700, noteWrite, nullptr, false});
  wholeFrames(state, image);
  removeCpuObserver(id);
}
BENCHMARK_CAPTURE(watchingOneWrite, demo, binFolder + "/demo.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, nestest, sharedRoms + "/nestest.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, mmc1, testRoms + "/mapper_mmc1.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, mmc3, testRoms + "/mapper_mmc3.nes")->Unit(benchmark::kMillisecond);
// 64 sprites moving over a tiled background.
BENCHMARK_CAPTURE(wholeFrames, spriteStorm, testRoms + "/sprite_storm.nes")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, mmc3Exact, testRoms + "/mapper_mmc3.nes", true)
    ->Unit(benchmark::kMillisecond);
// A board with a sound chip playing: the VRC7's six FM channels in a chord.
BENCHMARK_CAPTURE(wholeFrames, vrc7Chord, testRoms + "/tone_vrc7_chord.nes")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeFrames, vrc7ChordExact, testRoms + "/tone_vrc7_chord.nes", true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
