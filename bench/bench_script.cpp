// What scripts cost: a call of memory.readbyte ("calls" a second), and whole
// demo frames while a script that only calls emu.frameadvance() runs (its
// "fps" against wholeFrames/demo's gives the cost per frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_machine.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "script/script_engine.h"

namespace {

// Discards whatever a script prints or asks of its host, so no output enters the timings; paused()
// stays false even after pause().
class QuietHost : public ScriptHost {
 public:
  void print(const std::string&) override {}
  void message(const std::string&) override {}
  void pause() override {}
  void unpause() override {}
  bool paused() override { return false; }
  void setSpeed(const std::string&) override {}
};

// The process id in the name keeps benchmark processes running side by side apart. The stream is a
// temporary, so the text is flushed and the file closed before the path is returned.
std::string scriptFile(const std::string& text) {
  const std::string path = "/tmp/orvandine-bench-" + std::to_string(getpid()) + ".lua";
  std::ofstream(path) << text;
  return path;
}

// The checks stop at the first failure, so the image is loaded only on a started machine. On false
// the state is already marked as skipped and the caller must return.
bool demoLoaded(benchmark::State& state) {
  const std::string image = std::string(ORVANDINE_BIN_DIR) + "/demo.nes";
  if (!std::filesystem::is_regular_file(image) || !startedMachine() || !loadBenchImage(image)) {
    state.SkipWithError("could not start the demo");
    return false;
  }
  return true;
}

void readbyteCalls(benchmark::State& state) {
  if (!demoLoaded(state)) return;
  constexpr int calls = 1000000;
  // Looping inside the script spreads the cost of one start over a million reads. The mask keeps
  // the addresses within $0000-$07FF.
  const std::string path = scriptFile("local read = memory.readbyte\nfor i = 1, " +
                                      std::to_string(calls) + " do read(i & 0x7FF) end\n");
  QuietHost host;
  ScriptEngine engine(host);
  for (auto _ : state)
    if (!engine.start(path)) state.SkipWithError(engine.error().c_str());
  state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations()) * calls,
                                               benchmark::Counter::kIsRate);
  std::remove(path.c_str());
}

void framesWithIdleScript(benchmark::State& state) {
  if (!demoLoaded(state)) return;
  const std::string path = scriptFile("while true do emu.frameadvance() end\n");
  QuietHost host;
  ScriptEngine engine(host);
  if (!engine.start(path)) state.SkipWithError(engine.error().c_str());
  const int64_t first = framesRun();
  for (auto _ : state) {
    // Set again for each run, since the pump ends one after framesPerRun frames; the rate
    // therefore counts framesRun(), not iterations.
    machine.running = true;
    runFrames();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(framesRun() - first), benchmark::Counter::kIsRate);
  // The script loops forever, so it has to be stopped here.
  engine.stop();
  std::remove(path.c_str());
}

BENCHMARK(readbyteCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(framesWithIdleScript)->Unit(benchmark::kMillisecond);

}  // namespace
