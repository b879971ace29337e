// The viewers' redraws: the pattern, palette and name-table pictures drawn
// from busy video memory into 32- and 16-bit pictures the size of the views'.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ppu/colour_table.h"
#include "ppu/ppu_pictures.h"
#include "ppu/ppu_state.h"

namespace {

uint8_t viewerChr[8192];
uint8_t viewerNameTables[4096];

void fillVideoMemory() {
  ppu = PpuState{};
  // A fixed seed, so each redraw case draws the same tiles and name tables on every run.
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (uint8_t& b : viewerChr) b = next();
  for (uint8_t& b : viewerNameTables) b = next();
  for (int k = 0; k < 8; ++k) ppu.chrPages[k] = viewerChr + k * 1024;
  for (int n = 0; n < 4; ++n) ppu.nameTablePages[n] = viewerNameTables + n * 1024;
  // The mask keeps each entry a 6-bit colour number: entry 10 is 70 & 0x3F = 6.
  for (int p = 0; p < 32; ++p) ppu.paletteRam[p] = static_cast<uint8_t>((p * 7) & 0x3F);
  ppu.control = 0x10;
}

// One redraw of a picture of width x height in the given desktop depth.
void redraw(benchmark::State& state, void (*draw)(const PixelImage&), int width, int height,
            int bits) {
  // Memory, colour table and picture are prepared before the loop, so only the draw call is timed.
  fillVideoMemory();
  if (bits == 32)
    buildColourTable32();
  else
    buildColourTable16(true);
  // Bytes per row, rounded up to a multiple of four: 5 pixels take 10 bytes at 16 bits and get 12.
  // Rows of 32-bit pixels need no padding.
  const int pitch = (width * (bits == 32 ? 4 : 2) + 3) & ~3;
  std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height);
  // The picture only points at the bytes of the vector, which must stay alive and unresized while
  // it is drawn into.
  const PixelImage picture{pixels.data(), width, height, pitch};
  for (auto _ : state) {
    draw(picture);
    // Makes the pixels count as used, so the compiler cannot leave the drawing out.
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  // The table fits this case's depth only; the next case builds one for its own.
  discardColourTable();
}

void BM_NameTableViewerRedraw32(benchmark::State& state) {
  redraw(state, drawNameTables, nameTablePictureWidth, nameTablePictureHeight, 32);
}
void BM_NameTableViewerRedraw16(benchmark::State& state) {
  redraw(state, drawNameTables, nameTablePictureWidth, nameTablePictureHeight, 16);
}
void BM_TileViewerPatternTables32(benchmark::State& state) {
  redraw(state, drawPatternTables, patternPictureWidth, patternPictureHeight, 32);
}
void BM_TileViewerPaletteRam32(benchmark::State& state) {
  redraw(state, drawPaletteRam, palettePictureWidth, palettePictureHeight, 32);
}

}  // namespace

BENCHMARK(BM_NameTableViewerRedraw32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameTableViewerRedraw16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileViewerPatternTables32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileViewerPaletteRam32)->Unit(benchmark::kMicrosecond);
