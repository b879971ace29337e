/*
 * Points the emulator globals the dot PPU works from at buffers owned by the test, and puts the
 * saved ones back afterwards, with boardLines and ppu going back to defaults. A test builds its
 * scene directly in those buffers, uses runUntilDone to move the PPU to a dot, touches registers
 * there, then looks at PpuState or the frame. Colour table entries carry their own index, so a
 * drawn pixel can be traced back to a palette entry.
 */
#include "dot_ppu_fixture.h"

#include <cstring>

#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "core/machine_state.h"
#include "ppu/colour_table.h"
#include "ppu/dot_ppu.h"
#include "ppu/ppu_state.h"
#include "ppu/video_options.h"

void DotPpuTest::SetUp() {
  savedTable32 = colourTable32;
  savedTable16 = colourTable16;
  savedInstance = mapperPlugin.instance;
  savedStatus = machine.statusFlags;
  savedClip = clipRight8;
  for (int i = 0; i < 512; ++i) table32[i] = 0x00A00000u + static_cast<uint32_t>(i);
  colourTable32 = table32;
  colourTable16 = nullptr;
  mapperPlugin.instance = nullptr;
  boardLines = BoardLines{};
  clipRight8 = false;
  ppu = PpuState{};
  std::memset(chr, 0, sizeof chr);
  std::memset(nameTables, 0, sizeof nameTables);
  // Page pointers live in PpuState, so they are set after the reset above.
  for (int k = 0; k < 8; ++k) ppu.chrPages[k] = chr + k * 1024;
  for (int i = 0; i < 4; ++i) ppu.nameTablePages[i] = nameTables + i * 1024;
  // Distinct colour numbers: entry p holds 0x20 + p.
  for (int p = 0; p < 32; ++p) ppu.paletteRam[p] = static_cast<uint8_t>(0x20 + p);
  hideAllSprites();
  // Sized before powerUp passes its data pointer to the PPU. The fill value fails indexAt's check,
  // so an undrawn pixel gives -1.
  frame.assign(pitch * 240, 0xDEADBEEF);
  powerUp(tvNtsc);
}

void DotPpuTest::TearDown() {
  // Detach the picture first, since the frame buffer dies with the fixture.
  dotPpuSetPicture(nullptr, 0);
  colourTable32 = savedTable32;
  colourTable16 = savedTable16;
  mapperPlugin.instance = savedInstance;
  machine.statusFlags = savedStatus;
  clipRight8 = savedClip;
  boardLines = BoardLines{};
  ppu = PpuState{};
}

void DotPpuTest::powerUp(int tvSystem) {
  machine.statusFlags = static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | tvSystem);
  dotTicks = tvSystem == tvPal ? 5 : 4;
  dotPpuPowerUp();
  dotPpuSetPicture(frame.data(), pitch);
}

void DotPpuTest::runUntilDone(int line, int dot) {
  for (;;) {
    int64_t here = int64_t{dotPpuScanline()} * 341 + dotPpuDot();
    int64_t there = int64_t{line} * 341 + dot;
    if (there >= here) {
      dotPpuRunTo(dotPpuTickOfNextDot() + static_cast<uint64_t>(there - here) * dotTicks);
      dotPpuCatchUp();  // the tests look at PpuState directly
      return;
    }
    // Across the end of the frame one dot at a time, which an odd frame may skip.
    runUntilDone(dotPpuPreRenderLine(), 338);
    while (dotPpuScanline() != 0) dotPpuRunTo(dotPpuTickOfNextDot());
  }
}

void DotPpuTest::passResetPeriod() {
  runUntilDone(dotPpuPreRenderLine(), 340);
  ASSERT_EQ(dotPpuScanline(), 0);
  ASSERT_EQ(dotPpuDot(), 0);
}

uint8_t DotPpuTest::read(uint16_t address) { return dotPpuReadRegister(address); }

void DotPpuTest::write(uint16_t address, uint8_t value) { dotPpuWriteRegister(address, value); }

void DotPpuTest::setAddress(uint16_t address) {
  write(0x2006, static_cast<uint8_t>(address >> 8));
  write(0x2006, static_cast<uint8_t>(address));
  // The copy to v comes two dots after the next one, so this ends one dot beyond it.
  dotPpuRunTo(dotPpuTickOfNextDot() + 3 * dotTicks);
}

void DotPpuTest::setTile(int half, int tile, uint8_t low, uint8_t high) {
  for (int row = 0; row < 8; ++row) {
    uint8_t* bytes = chr + half * 4096 + tile * 16 + row;
    bytes[0] = low;
    bytes[8] = high;
  }
}

void DotPpuTest::fillScreen(int screen, uint8_t tile, uint8_t attribute) {
  std::memset(nameTables + screen * 1024, tile, 960);
  std::memset(nameTables + screen * 1024 + 960, attribute, 64);
}

void DotPpuTest::setSprite(int n, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x) {
  uint8_t* s = ppu.spriteRam + n * 4;
  s[0] = y;
  s[1] = tile;
  s[2] = attributes;
  s[3] = x;
}

void DotPpuTest::hideAllSprites() { std::memset(ppu.spriteRam, 0xFF, sizeof ppu.spriteRam); }

int DotPpuTest::indexAt(int line, int x) const {
  uint32_t pixel = frame[static_cast<size_t>(line) * pitch + x];
  // The low nine bits are the table index, 0-511. Masking with 0x3F drops the emphasis bits:
  // 0x00A00065 gives 0x25, palette entry 5. This relies on paletteRam as SetUp filled it.
  if ((pixel & 0xFFFFFE00u) != 0x00A00000u) return -1;
  int colour = static_cast<int>(pixel & 0x3F);
  return colour >= 0x20 ? colour - 0x20 : -1;
}

std::vector<int> DotPpuTest::rowIndices(int line) const {
  std::vector<int> row;
  for (int x = 0; x < 256; ++x) row.push_back(indexAt(line, x));
  return row;
}
