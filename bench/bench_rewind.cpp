// The rewind states: taking one (the save-state writer into memory, copied
// into the ring) and loading one back. The desktop takes a state every
// fourth frame, so a fourth of takeRewindState's time is what rewinding
// costs each frame. Reports the state's size in bytes ("bytes").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_machine.h"
#include "core/frame_scheduler.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "state/rewind_ring.h"

namespace {

// The image loaded and a second of it played, so its memories are in use.
bool playedImage(benchmark::State& state, const std::string& image) {
  if (!std::filesystem::is_regular_file(image)) {
    state.SkipWithError(("no image " + image).c_str());
    return false;
  }
  if (!startedMachine() || !loadBenchImage(image)) {
    state.SkipWithError(("could not start with " + image).c_str());
    return false;
  }
  machine.running = true;
  runFrames();
  return true;
}

void takeRewindState(benchmark::State& state, const std::string& image) {
  if (!playedImage(state, image)) return;
  RewindRing ring(150);
  int64_t frame = 0;
  for (auto _ : state)
    if (!ring.push(frame++)) state.SkipWithError("the state could not be written");
  state.counters["bytes"] = static_cast<double>(ring.newestBytes().size());
}

void loadRewindState(benchmark::State& state, const std::string& image) {
  if (!playedImage(state, image)) return;
  const std::vector<uint8_t> bytes = machineState();
  for (auto _ : state)
    if (loadMachineState(bytes) != 0) state.SkipWithError("the state did not load");
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

const std::string binFolder = ORVANDINE_BIN_DIR;
const std::string testRoms = ORVANDINE_TEST_ROMS;

BENCHMARK_CAPTURE(takeRewindState, demo, binFolder + "/demo.nes")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(takeRewindState, mmc1, testRoms + "/mapper_mmc1.nes")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(loadRewindState, demo, binFolder + "/demo.nes")->Unit(benchmark::kMicrosecond);

}  // namespace
