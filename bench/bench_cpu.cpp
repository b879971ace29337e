// Emulated CPU cycles per second of the plain and the logging interpreter on
// a loop of typical game code: loads, stores, arithmetic, indexed and
// indirect modes, branches and JSR/RTS, running from ROM over internal RAM;
// and of the plain one waiting: on a byte of RAM, and on the PPU status with
// a time-out, in the budgets of a frame's lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "cart/image.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/cpu_log.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr uint32_t frameCycles = 29781;

struct BenchMachine {
  uint8_t ram[2048] = {};
  std::vector<uint8_t> prg = std::vector<uint8_t>(32768, 0xEA);

  BenchMachine() : BenchMachine(typicalCode, sizeof typicalCode) {}
  BenchMachine(const uint8_t* code, size_t bytes) {
    machine = MachineState{};
    memoryAreas.internalRam = ram;
    buildOpenBusTable();
    initPageTables();
    for (int window = 16; window < 32; ++window) {
      machine.readPages[window] = prg.data() + (window - 16) * 2048;
      machine.writePages[window] = machine.dummyPage;
    }
    std::memcpy(prg.data(), code, bytes);
    ram[0x10] = 0x00;
    ram[0x11] = 0x04;
    machine.cpu.s = 0xFD;
    machine.cpu.pc = 0x8000;
  }
  ~BenchMachine() { memoryAreas = MemoryAreas{}; }

  static constexpr uint8_t typicalCode[] = {
      0xA2, 0x00,        // $8000 LDX #$00
      0xBD, 0x00, 0x02,  // $8002 LDA $0200,X
      0x18,              // $8005 CLC
      0x69, 0x03,        // $8006 ADC #$03
      0x9D, 0x00, 0x03,  // $8008 STA $0300,X
      0xB1, 0x10,        // $800B LDA ($10),Y
      0x45, 0x20,        // $800D EOR $20
      0x85, 0x21,        // $800F STA $21
      0xE6, 0x22,        // $8011 INC $22
      0x20, 0x40, 0x80,  // $8013 JSR $8040
      0xE8,              // $8016 INX
      0xE0, 0x40,        // $8017 CPX #$40
      0xD0, 0xE7,        // $8019 BNE $8002
      0xB9, 0x00, 0x81,  // $801B LDA $8100,Y
      0xC8,              // $801E INY
      0x4C, 0x00, 0x80,  // $801F JMP $8000
      0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA,
      0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA,
      0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xA5, 0x23,  // $8040 LDA $23
      0x0A,                                                        // $8042 ASL A
      0x29, 0x7F,                                                  // $8043 AND #$7F
      0x60,                                                        // $8045 RTS
  };
};

// Runs frames of 29,781 cycles, each as `runFrame` hands out its budgets, and
// counts the cycles run.
template <class RunFrame>
void runFramesIn(benchmark::State& state, RunFrame runFrame) {
  uint64_t cycles = 0;
  for (auto _ : state) {
    runFrame();
    cycles += machine.cycleCount;
    machine.cycleCount -= machine.cycleTarget;
    cycles -= machine.cycleCount;
    machine.cycleTarget = 0;
  }
  state.counters["cycles"] =
      benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}

void runFrames(benchmark::State& state) {
  runFramesIn(state, [] { runCpuCycles(frameCycles); });
}

// In the frame loop's budgets of a line's two parts, 86 and 28 cycles.
void runLineBudgets(benchmark::State& state) {
  runFramesIn(state, [] {
    for (uint32_t done = 0; done < frameCycles; done += 114) {
      runCpuCycles(86);
      runCpuCycles(28);
    }
  });
}

// The loop that waits for the NMI: LDA frame / CMP frame / BEQ.
void BM_CpuWaitingOnRam(benchmark::State& state) {
  const uint8_t code[] = {0xA5, 0x10, 0xC5, 0x10, 0xF0, 0xFC, 0x4C, 0x00, 0x80};
  BenchMachine bench(code, sizeof code);
  runLineBudgets(state);
}
BENCHMARK(BM_CpuWaitingOnRam);

// The wait for sprite 0: BIT $2002 / BVS / DEX / BNE, again and again.
void BM_CpuPollingStatusWithTimeOut(benchmark::State& state) {
  const uint8_t code[] = {0x2C, 0x02, 0x20, 0x70, 0x03, 0xCA, 0xD0, 0xF8, 0x4C, 0x00, 0x80};
  BenchMachine bench(code, sizeof code);
  runLineBudgets(state);
}
BENCHMARK(BM_CpuPollingStatusWithTimeOut);

void BM_CpuPlain(benchmark::State& state) {
  BenchMachine bench;
  runFrames(state);
}
BENCHMARK(BM_CpuPlain);

void BM_CpuLogged(benchmark::State& state) {
  BenchMachine bench;
  HeadlessPlatform host;
  installPlatform(&host);
  imageInfo.prgRom = bench.prg.data();
  imageInfo.prgBanks = 2;
  machine.imageLoaded = true;
  const std::string path = "/tmp/orvandine-bench-" + std::to_string(getpid()) + ".cpuLog.orv";
  startCpuLog(path);
  runFrames(state);
  stopCpuLog();
  std::remove(path.c_str());
  imageInfo = ImageInfo{};
  installPlatform(nullptr);
}
BENCHMARK(BM_CpuLogged);

}  // namespace
