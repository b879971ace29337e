// renderLine on a busy line: background with fine scroll and eight sprites,
// in the plain and the behind-background orders, into 16- and 32-bit rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cart/mapper_plugin.h"
#include "ppu/ppu_state.h"
#include "ppu/renderer.h"
#include "ppu/video_output.h"

namespace {

uint8_t benchChr[8192];
uint8_t benchNameTables[4096];
uint32_t benchTable32[512];
uint16_t benchTable16[512];

void prepareBusyLine(bool behind) {
  ppu = PpuState{};
  buildRendererTables();
  // A fixed seed gives the same tiles and name tables on every run, so timings can be compared.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (uint8_t& b : benchChr) b = next();
  for (uint8_t& b : benchNameTables) b = next();
  for (int i = 0; i < 512; ++i) {
    // A grey per colour number, repeated every 64 entries: entry 0x21 becomes 0x00212121.
    benchTable32[i] = 0x00010101u * static_cast<uint32_t>(i & 0x3F);
    benchTable16[i] = static_cast<uint16_t>(i * 37);
  }
  for (int k = 0; k < 8; ++k) ppu.chrPages[k] = benchChr + k * 1024;
  for (int i = 0; i < 4; ++i) ppu.nameTablePages[i] = benchNameTables + i * 1024;
  for (int p = 0; p < 32; ++p) ppu.paletteRam[p] = static_cast<uint8_t>((p * 5) & 0x3F);
  // Y 0xF8 puts all 64 sprites below the 240 visible lines; the next loop brings the first eight
  // back onto the line drawn.
  for (int n = 0; n < 64; ++n) ppu.spriteRam[n * 4] = 0xF8;
  for (int n = 0; n < 8; ++n) {
    uint8_t* sprite = ppu.spriteRam + n * 4;
    sprite[0] = 96;
    sprite[1] = static_cast<uint8_t>(n * 11);
    // Palette n & 3, odd sprites flipped horizontally, and in the behind case sprite 3 alone goes
    // behind the background: 3 | 0x40 | 0x20 = 0x63.
    sprite[2] = static_cast<uint8_t>((n & 3) | ((n & 1) << 6) | (behind && n == 3 ? 0x20 : 0));
    // X runs from 3 to 206 in steps of 29, so the 8-pixel-wide sprites do not overlap.
    sprite[3] = static_cast<uint8_t>(n * 29 + 3);
  }
  // Background tiles from $1000, 8x8 sprites from $0000; the mask below shows both, the leftmost
  // eight pixels included.
  ppu.control = 0x10;
  ppu.mask = 0x1E;
  ppu.fineX = 3;
  mapperPlugin.instance = nullptr;
}

template <typename Pixel>
void renderBusyLine(benchmark::State& state, bool behind) {
  uint32_t* saved32 = colourTable32;
  uint16_t* saved16 = colourTable16;
  prepareBusyLine(behind);
  if constexpr (sizeof(Pixel) == 4) {
    colourTable32 = benchTable32;
    colourTable16 = nullptr;
  } else {
    colourTable32 = nullptr;
    colourTable16 = benchTable16;
  }
  std::vector<Pixel> frame(256 * 240);
  // Tile row 12, column 5: 0x2185.
  const uint16_t start = 0x2000 | (12 << 5) | 5;
  for (auto _ : state) {
    // Set again for each line, so nothing the previous one left here changes the work measured.
    ppu.vramAddress = start;
    ppu.spriteZeroHit = 0;
    renderLine(100, frame.data(), 256);
    // Keeps the compiler from dropping pixel writes that nothing reads.
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  // The tables are shared with the other cases, so they go back as they were found.
  colourTable32 = saved32;
  colourTable16 = saved16;
  ppu = PpuState{};
}

void BM_RenderLinePlain32(benchmark::State& state) { renderBusyLine<uint32_t>(state, false); }
void BM_RenderLineBehind32(benchmark::State& state) { renderBusyLine<uint32_t>(state, true); }
void BM_RenderLinePlain16(benchmark::State& state) { renderBusyLine<uint16_t>(state, false); }
void BM_RenderLineBehind16(benchmark::State& state) { renderBusyLine<uint16_t>(state, true); }

BENCHMARK(BM_RenderLinePlain32);
BENCHMARK(BM_RenderLineBehind32);
BENCHMARK(BM_RenderLinePlain16);
BENCHMARK(BM_RenderLineBehind16);

}  // namespace
