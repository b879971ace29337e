// The dot PPU running whole frames with rendering on: in one stretch per
// frame (a CPU that never looks), in stretches of one CPU cycle (a CPU that
// looks at every cycle) or of a polling loop, and with a board listening to
// the bus.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "core/machine_state.h"
#include "ppu/colour_table.h"
#include "ppu/dot_ppu.h"
#include "ppu/ppu_state.h"

namespace {

uint8_t frameChr[8192];
uint8_t frameNameTables[4096];
uint32_t frameTable[512];
std::vector<uint32_t> framePixels(256 * 240);

void prepareBusyFrame() {
  ppu = PpuState{};
  uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (uint8_t& b : frameChr) b = next();
  for (uint8_t& b : frameNameTables) b = next();
  for (int i = 0; i < 512; ++i) frameTable[i] = 0x00010101u * static_cast<uint32_t>(i & 0x3F);
  for (int k = 0; k < 8; ++k) ppu.chrPages[k] = frameChr + k * 1024;
  for (int i = 0; i < 4; ++i) ppu.nameTablePages[i] = frameNameTables + i * 1024;
  for (int p = 0; p < 32; ++p) ppu.paletteRam[p] = static_cast<uint8_t>((p * 5) & 0x3F);
  // Twenty sprites spread down the picture.
  for (int n = 0; n < 64; ++n) ppu.spriteRam[n * 4] = n < 20 ? static_cast<uint8_t>(n * 11) : 0xF8;
  for (int n = 0; n < 20; ++n) ppu.spriteRam[n * 4 + 3] = static_cast<uint8_t>(n * 13);
  machine.statusFlags &= static_cast<uint8_t>(~tvSystemBits);
  mapperPlugin.instance = nullptr;
  dotPpuPowerUp();
  dotPpuSetPicture(framePixels.data(), 256);
  // Past the reset period, then rendering with a fine scroll.
  dotPpuRunTo(262 * 341 * 4);
  dotPpuWriteRegister(0x2005, 3);
  dotPpuWriteRegister(0x2005, 0);
  dotPpuWriteRegister(0x2001, 0x1E);
}

void runFrames(benchmark::State& state, uint64_t stepTicks, void (*listener)(uint16_t)) {
  uint32_t* saved = colourTable32;
  colourTable32 = frameTable;
  prepareBusyFrame();
  boardLines.ppuAddress = listener;
  for (auto _ : state) {
    uint64_t end = dotPpuTickOfNextDot() + 262 * 341 * 4;
    for (uint64_t tick = dotPpuTickOfNextDot(); tick < end; tick += stepTicks) dotPpuRunTo(tick);
    dotPpuRunTo(end);
    benchmark::DoNotOptimize(framePixels.data());
  }
  boardLines = BoardLines{};
  dotPpuSetPicture(nullptr, 0);
  colourTable32 = saved;
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

uint32_t heardAddresses = 0;
void countAddress(uint16_t address) { heardAddresses += address; }

void BM_DotPpuFrameOneStretch(benchmark::State& state) { runFrames(state, 262 * 341 * 4, nullptr); }
void BM_DotPpuFrameEveryCpuCycle(benchmark::State& state) { runFrames(state, 12, nullptr); }
// A CPU waiting on $2002 with BIT, BVC or BPL, DEX and BNE.
void BM_DotPpuFramePolledEvery11Cycles(benchmark::State& state) {
  runFrames(state, 11 * 12, nullptr);
}
void BM_DotPpuFrameBoardListening(benchmark::State& state) {
  runFrames(state, 262 * 341 * 4, countAddress);
}

}  // namespace

BENCHMARK(BM_DotPpuFrameOneStretch);
BENCHMARK(BM_DotPpuFrameEveryCpuCycle);
BENCHMARK(BM_DotPpuFramePolledEvery11Cycles);
BENCHMARK(BM_DotPpuFrameBoardListening);
