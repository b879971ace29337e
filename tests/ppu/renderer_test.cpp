// The scanline renderer on small hand-built screens: a colour table of our
// own whose entries name their index, pattern and name-table memory in local
// buffers, and a fetch hook that records what the mapper would see.
#include "ppu/renderer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cart/mapper_plugin.h"
#include "cart/plugin_abi.h"
#include "core/machine_state.h"
#include "ppu/ppu_registers.h"
#include "ppu/ppu_state.h"
#include "ppu/video_options.h"
#include "ppu/video_output.h"

namespace {

struct Fetch {
  uintptr_t table;
  uintptr_t tile;
  intptr_t offset;
  bool operator==(const Fetch&) const = default;
};

std::vector<Fetch> fetches;
// When set, the hook maps this page into pattern slot 0 on a fetch of tile 0xFD.
uint8_t* bankOnFd = nullptr;

uintptr_t recordFetch(uintptr_t table, uintptr_t tile, intptr_t offset) {
  fetches.push_back({table, tile, offset});
  if (bankOnFd && tile == 0xFD) ppu.chrPages[0] = bankOnFd;
  return 0;
}

constexpr int pitch = 260;  // pixels per row, wider than the picture

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTable32 = colourTable32;
    savedTable16 = colourTable16;
    savedInstance = mapperPlugin.instance;
    savedClip = clipRight8;
    ppu = PpuState{};
    buildRendererTables();
    for (int i = 0; i < 512; ++i) {
      table32[i] = 0x00A00000u + static_cast<uint32_t>(i);
      table16[i] = static_cast<uint16_t>(0x8000 + i);
    }
    colourTable32 = table32;
    colourTable16 = nullptr;
    mapperPlugin.instance = nullptr;
    clipRight8 = false;
    fetches.clear();
    bankOnFd = nullptr;
    std::memset(chr, 0, sizeof chr);
    std::memset(nameTables, 0, sizeof nameTables);
    for (int k = 0; k < 8; ++k) ppu.chrPages[k] = chr + k * 1024;
    for (int i = 0; i < 4; ++i) ppu.nameTablePages[i] = nameTables + i * 1024;
    // Distinct colour numbers: entry p holds 0x20 + p.
    for (int p = 0; p < 32; ++p) ppu.paletteRam[p] = static_cast<uint8_t>(0x20 + p);
    frame.assign(pitch * 240, 0xDEADBEEF);
    frame16.assign(pitch * 240, 0xBEEF);
  }

  void TearDown() override {
    colourTable32 = savedTable32;
    colourTable16 = savedTable16;
    mapperPlugin.instance = savedInstance;
    clipRight8 = savedClip;
    bankOnFd = nullptr;
    ppu = PpuState{};
  }

  void installHook() {
    instance[instanceFetchHook] = reinterpret_cast<uintptr_t>(&recordFetch);
    mapperPlugin.instance = instance;
  }

  // Tile t of pattern half `half`, every row the same: bit 7 = leftmost pixel.
  void setTile(int half, int tile, uint8_t low, uint8_t high) {
    for (int row = 0; row < 8; ++row) setTileRow(half, tile, row, low, high);
  }
  void setTileRow(int half, int tile, int row, uint8_t low, uint8_t high) {
    uint8_t* bytes = chr + half * 4096 + tile * 16 + row;
    bytes[0] = low;
    bytes[8] = high;
  }
  // Fills name table `screen` with one tile and one attribute.
  void fillScreen(int screen, uint8_t tile, uint8_t attribute = 0) {
    std::memset(nameTables + screen * 1024, tile, 960);
    std::memset(nameTables + screen * 1024 + 960, attribute, 64);
  }
  // Sprite memory written as a state load writes it, saying so.
  void setSprite(int n, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x) {
    uint8_t* s = ppu.spriteRam + n * 4;
    s[0] = y;
    s[1] = tile;
    s[2] = attributes;
    s[3] = x;
    ppu.spriteRamChanged = true;
  }
  void hideAllSprites() {
    std::memset(ppu.spriteRam, 0xFF, sizeof ppu.spriteRam);
    ppu.spriteRamChanged = true;
  }

  void render(int line) { renderLine(line, frame.data(), pitch); }
  uint32_t at(int line, int x) const { return frame[line * pitch + x]; }
  // The pixel that palette index p gives under the current mask.
  uint32_t colour(int p) const {
    unsigned grey = (ppu.mask & 1) ? 0x30 : 0x3F;
    return table32[((ppu.mask >> 5) << 6) | (ppu.paletteRam[p] & grey)];
  }
  // Palette indices of a whole row, for compact comparisons.
  std::vector<int> indices(int line) const {
    std::vector<int> result;
    for (int x = 0; x < 256; ++x) {
      int found = -1;
      for (int p = 0; p < 32 && found < 0; ++p)
        if (at(line, x) == colour(p)) found = p;
      result.push_back(found);
    }
    return result;
  }

  uint32_t table32[512];
  uint16_t table16[512];
  uint8_t chr[8192];
  uint8_t nameTables[4096];
  uintptr_t instance[instanceWordCount] = {};
  std::vector<uint32_t> frame;
  std::vector<uint16_t> frame16;

 private:
  uint32_t* savedTable32;
  uint16_t* savedTable16;
  uintptr_t* savedInstance;
  bool savedClip;
};

TEST_F(RendererTest, DisabledRenderingWritesZeroBitsAndTouchesNothing) {
  ppu.paletteRam[0] = 0x30;  // a white backdrop must not show
  ppu.vramAddress = 0x1234;
  setSprite(0, 10, 1, 0, 0);
  setSprite(1, 10, 1, 0, 0);
  installHook();
  ppu.mask = 0x06;  // only the clipping bits
  render(10);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(at(10, x), 0u) << x;
  EXPECT_EQ(at(10, 256), 0xDEADBEEFu);  // exactly 256 pixels
  EXPECT_EQ(at(9, 0), 0xDEADBEEFu);
  EXPECT_EQ(ppu.vramAddress, 0x1234);
  EXPECT_TRUE(fetches.empty());
  EXPECT_EQ(ppu.spriteOverflow, 0);

  colourTable32 = nullptr;
  colourTable16 = table16;
  renderLine(3, frame16.data(), pitch);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(frame16[3 * pitch + x], 0) << x;
}

TEST_F(RendererTest, WithoutAColourTableNothingHappens) {
  colourTable32 = nullptr;
  colourTable16 = nullptr;
  ppu.mask = 0x1E;
  ppu.vramAddress = 0x0ABC;
  hideAllSprites();
  for (int n = 0; n < 9; ++n) setSprite(n, 0, 0, 0, 0);
  setTile(0, 0, 0xFF, 0xFF);
  installHook();
  render(0);
  EXPECT_EQ(at(0, 0), 0xDEADBEEFu);
  EXPECT_EQ(ppu.vramAddress, 0x0ABC);
  EXPECT_EQ(ppu.spriteOverflow, 0);
  EXPECT_EQ(ppu.spriteZeroHit, 0);
  EXPECT_TRUE(fetches.empty());
}

TEST_F(RendererTest, SpritesWithoutBackgroundShowOverTheBackdrop) {
  hideAllSprites();
  setTile(0, 7, 0xF0, 0x0F);  // values 1,1,1,1,2,2,2,2
  setSprite(0, 20, 7, 0x02, 100);
  fillScreen(0, 3);
  setTile(0, 3, 0xFF, 0xFF);  // would be opaque if the background were on
  ppu.mask = 0x16;
  ppu.vramAddress = 0x0345;
  render(24);
  std::vector<int> row = indices(24);
  for (int x = 0; x < 256; ++x) {
    int expected = 0;
    if (x >= 100 && x < 104) expected = 0x10 + 2 * 4 + 1;
    if (x >= 104 && x < 108) expected = 0x10 + 2 * 4 + 2;
    ASSERT_EQ(row[x], expected) << x;
  }
  EXPECT_EQ(ppu.vramAddress, 0x0345 ^ 0x0400);  // only the horizontal table bit moves
}

TEST_F(RendererTest, BackgroundUsesAttributesFineScrollAndTheNextNameTable) {
  // Screen 0: tile 1 (value 1 left half, value 3 right half), palette 0
  // except the attribute byte over columns 28-31 of rows 0-3, whose top-right
  // quadrant is palette 1. Screen 1: tile 2 (solid value 2), palette 2 over
  // columns 0-1 of the top rows, 3 elsewhere.
  setTile(0, 1, 0xFF, 0x0F);
  setTile(0, 2, 0x00, 0xFF);
  fillScreen(0, 1, 0x00);
  nameTables[960 + 7] = 0x04;
  fillScreen(1, 2, 0xFF);
  nameTables[1024 + 960] = 0xFE;
  ppu.mask = 0x0A;
  ppu.fineX = 3;
  ppu.vramAddress = 0x201E;  // fine Y 2, coarse Y 0, coarse X 30
  render(0);
  std::vector<int> row = indices(0);
  const int leftTile[8] = {1, 1, 1, 1, 3, 3, 3, 3};
  for (int x = 0; x < 13; ++x) ASSERT_EQ(row[x], 4 * 1 + leftTile[(x + 3) & 7]) << x;
  for (int x = 13; x < 256; ++x) {
    int column = (x - 13) / 8;
    ASSERT_EQ(row[x], (column < 2 ? 2 : 3) * 4 + 2) << x;
  }
  // 33 coarse-X steps from 30 end at column 31 of screen 1.
  EXPECT_EQ(ppu.vramAddress & 0x041F, 0x041Fu);
  EXPECT_EQ(ppu.vramAddress & 0x7BE0, 0x2000u);
}

TEST_F(RendererTest, TransparentBackgroundPixelsShowTheBackdropAndMonochromeAndEmphasisApply) {
  setTile(1, 5, 0x80, 0x00);  // only the leftmost pixel is set
  fillScreen(0, 5);
  ppu.paletteRam[0] = 0x2D;  // grey 0x20
  ppu.paletteRam[1] = 0x16;  // grey 0x10
  ppu.control = 0x10;        // background patterns from $1000
  ppu.mask = 0x0A | 0x01 | 0xA0;
  render(5);
  for (int x = 0; x < 256; ++x)
    ASSERT_EQ(at(5, x), table32[(5 << 6) | ((x & 7) == 0 ? 0x10 : 0x20)]) << x;
}

TEST_F(RendererTest, NineSpritesOnALineSetOverflowAndOnlyTheFirstEightShow) {
  setTile(0, 1, 0xFF, 0x00);
  for (int sprites : {8, 9}) {
    SCOPED_TRACE(sprites);
    hideAllSprites();
    ppu.spriteOverflow = 0;
    // Sprites 0-3 elsewhere, then the ones on the line, each 10 pixels apart.
    for (int n = 0; n < 4; ++n) setSprite(n, 100, 1, 0, 0);
    for (int k = 0; k < sprites; ++k) setSprite(4 + k, 40, 1, 0, static_cast<uint8_t>(20 * k));
    ppu.mask = 0x16;
    render(45);
    EXPECT_EQ(ppu.spriteOverflow, sprites == 9 ? 0x20 : 0);
    std::vector<int> row = indices(45);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(row[20 * k + 1], k < 8 && k < sprites ? 0x11 : 0) << k;
  }
}

TEST_F(RendererTest, SpritesAtTheBottomEdge) {
  hideAllSprites();
  setTileRow(0, 1, 0, 0x80, 0x00);  // top row: leftmost pixel
  setTileRow(0, 1, 1, 0x40, 0x00);  // second row: next pixel
  setSprite(0, 0xEF, 1, 0, 50);
  // Eight sprites at Y = $F0 and beyond never count towards the eight.
  for (int n = 1; n <= 8; ++n) setSprite(n, static_cast<uint8_t>(0xF0 + n), 1, 0, 0);
  for (int n = 9; n <= 15; ++n) setSprite(n, 0xEF, 1, 0, static_cast<uint8_t>(60 + n));
  ppu.mask = 0x16;
  render(239);
  std::vector<int> row = indices(239);
  EXPECT_EQ(row[50], 0x11);
  EXPECT_EQ(row[51], 0);
  EXPECT_EQ(row[69], 0x11);  // sprite 9
  EXPECT_EQ(ppu.spriteOverflow, 0);
  // Y of $F0 or more is drawn nowhere on the picture.
  for (int line = 0; line < 239; ++line) {
    render(line);
    for (int x = 0; x < 8; ++x) ASSERT_EQ(at(line, x), colour(0)) << line;
  }
}

TEST_F(RendererTest, LowestNumberedSpriteIsOnTopAndFlipsApply) {
  hideAllSprites();
  setTileRow(0, 4, 0, 0xC0, 0x40);  // values 1, 3, 0, ... in row 0
  setTileRow(0, 4, 7, 0x01, 0x01);  // value 3 at the rightmost pixel in row 7
  setTile(0, 6, 0xFF, 0xFF);
  setSprite(0, 30, 4, 0x40, 10);  // horizontally flipped
  setSprite(1, 30, 6, 0x01, 10);  // under sprite 0
  setSprite(2, 30, 4, 0x80, 40);  // vertically flipped: row 0 shows row 7
  ppu.mask = 0x16;
  render(30);
  std::vector<int> row = indices(30);
  EXPECT_EQ(row[17], 0x11);  // flipped: value 1 at the right end
  EXPECT_EQ(row[16], 0x13);
  EXPECT_EQ(row[15], 0x17);  // sprite 0 transparent: sprite 1 shows
  EXPECT_EQ(row[10], 0x17);
  EXPECT_EQ(row[47], 0x13);
  EXPECT_EQ(row[40], 0);
}

// A state load replaces sprite and palette memory and the registers without
// any register write; the next line drawn shows the new contents.
TEST_F(RendererTest, MemoryAndRegistersReplacedBetweenTwoDrawsOfALineShow) {
  hideAllSprites();
  setTile(0, 1, 0xFF, 0x00);  // value 1
  setTile(1, 1, 0xFF, 0x00);  // lower half of the 8x16 pair 0/1 at $1000
  setSprite(0, 40, 1, 0x00, 10);
  ppu.mask = 0x16;
  render(44);
  EXPECT_EQ(indices(44)[10], 0x11);

  setSprite(0, 40, 1, 0x01, 100);
  uint8_t palette[32];
  std::memcpy(palette, ppu.paletteRam, sizeof palette);
  palette[0x15] = 0x05;
  loadPalette(palette);
  render(44);
  EXPECT_EQ(at(44, 10), colour(0));
  EXPECT_EQ(at(44, 100), table32[0x05]);

  setSprite(0, 30, 1, 0x00, 100);  // line 44 is its row 14: only an 8x16 sprite covers it
  render(44);
  EXPECT_EQ(at(44, 100), colour(0));
  ppu.control = 0x20;
  render(44);
  EXPECT_EQ(at(44, 100), colour(0x11));

  ppu.mask = 0x16 | 0x40 | 0x01;
  render(44);
  EXPECT_EQ(at(44, 100), table32[(2 << 6) | (ppu.paletteRam[0x11] & 0x30)]);
}

// The renderer keeps what it built from sprite and palette memory from line
// to line; writes through the registers and sprite DMA in the middle of a
// frame show on the next line drawn.
TEST_F(RendererTest, RegisterWritesAndDmaInTheMiddleOfAFrameShowOnTheNextLine) {
  hideAllSprites();
  setTile(0, 1, 0xFF, 0x00);  // value 1
  ppu.mask = 0x16;
  render(43);
  render(44);
  EXPECT_EQ(indices(44)[10], 0);

  writeOamAddress(0);
  for (uint8_t byte : {40, 1, 0, 10}) writeOamData(byte);
  render(44);
  EXPECT_EQ(indices(44)[10], 0x11);

  writeAddress(0x3F);
  writeAddress(0x11);
  writeData(0x05);
  render(44);
  EXPECT_EQ(at(44, 10), table32[0x05]);

  uint8_t page[2048];
  std::memset(page, 0xFF, sizeof page);
  const uint8_t sprite[] = {40, 1, 0, 100};
  std::memcpy(page, sprite, sizeof sprite);
  uint8_t* const savedWindow = machine.readPages[0];
  machine.readPages[0] = page;
  writeOamAddress(0);
  spriteDma(0);
  machine.readPages[0] = savedWindow;
  render(44);
  EXPECT_EQ(at(44, 10), colour(0));
  EXPECT_EQ(at(44, 100), table32[0x05]);
}

// A depth change rebuilds the colour table in place between frames; the next
// frame's first line shows the new colours.
TEST_F(RendererTest, ColourTableRebuiltInPlaceShowsFromTheNextFrame) {
  ppu.mask = 0x08;
  render(0);
  EXPECT_EQ(at(0, 100), colour(0));
  for (uint32_t& entry : table32) entry ^= 0x00FF0000u;
  render(0);
  EXPECT_EQ(at(0, 100), colour(0));
  EXPECT_EQ(at(0, 100) & 0x00FF0000u, 0x005F0000u);
}

TEST_F(RendererTest, TallSpritesTakeTheirHalfFromTheTileAndFlipAcrossBothTiles) {
  hideAllSprites();
  ppu.control = 0x20;  // 8x16: the tile number's bit 0 picks the half, not bit 3
  // Tile pair 0x42/0x43 in the $1000 half (tile number 0x43 has bit 0 set).
  for (int row = 0; row < 8; ++row) {
    setTileRow(1, 0x42, row, static_cast<uint8_t>(0x80 >> row), 0);
    setTileRow(1, 0x43, row, static_cast<uint8_t>(0x01 << row), 0);
  }
  setSprite(0, 100, 0x43, 0x00, 0);
  setSprite(1, 100, 0x43, 0x80, 64);  // vertical flip over the 16 rows
  ppu.mask = 0x1E;
  ppu.mask &= ~0x08;
  struct Case {
    int line;
    int plainX;
    int flippedX;
  };
  // Row r of the pair: r < 8 → tile 0x42, pixel r; else tile 0x43, pixel 7 - (r - 8).
  const Case cases[] = {{100, 0, 7 - 7}, {103, 3, 7 - 4}, {108, 7, 7}, {115, 0, 0}};
  for (const Case& c : cases) {
    render(c.line);
    std::vector<int> row = indices(c.line);
    EXPECT_EQ(row[c.plainX], 0x11) << c.line;
    EXPECT_EQ(row[64 + c.flippedX], 0x11) << c.line;
    int shown = 0;
    for (int x = 0; x < 256; ++x) shown += row[x] != 0;
    EXPECT_EQ(shown, 2) << c.line;
  }
}

TEST_F(RendererTest, FineScrollFetchesThirtyThreeTilesElseRepeatsTheLastReport) {
  for (int t = 0; t < 4 * 32; ++t) nameTables[t] = static_cast<uint8_t>(t);
  for (int t = 0; t < 4 * 32; ++t) nameTables[1024 + t] = static_cast<uint8_t>(0x80 + t);
  installHook();
  struct Case {
    uint8_t fineX;
    uint8_t mask;
  };
  for (Case c : {Case{3, 0x0A}, Case{0, 0x0A}, Case{3, 0x08}, Case{0, 0x08}}) {
    SCOPED_TRACE(testing::Message() << "fineX " << int(c.fineX) << " mask " << int(c.mask));
    fetches.clear();
    ppu.fineX = c.fineX;
    ppu.mask = c.mask;
    ppu.control = 0x10;
    ppu.vramAddress = 0x1000 | (1 << 5) | 4;  // coarse Y 1, coarse X 4
    render(0);
    ASSERT_EQ(fetches.size(), 33u);
    for (int i = 0; i < 33; ++i) {
      int column = 4 + (i < 32 || c.fineX ? i : 32);
      bool second = column >= 32 && column < 64;
      Fetch expected{1, static_cast<uintptr_t>((second ? 0x80 : 0) + 32 + (column & 31)),
                     32 + (column & 31)};
      EXPECT_EQ(fetches[i], expected) << i;
    }
    int steps = c.fineX ? 33 : 32;
    EXPECT_EQ(ppu.vramAddress & 0x1F, static_cast<unsigned>((4 + steps) & 31));
    EXPECT_EQ(ppu.vramAddress & 0x0400, 0x0400u);
  }
}

TEST_F(RendererTest, FineScrollThreeDrawsFivePixelsOfTheFirstTile) {
  setTile(0, 1, 0x55, 0x00);  // alternating 0 1 0 1 ...
  setTile(0, 2, 0xFF, 0xFF);
  for (int t = 0; t < 32; ++t) nameTables[t] = static_cast<uint8_t>(t == 0 ? 1 : 2);
  ppu.mask = 0x0A;
  ppu.fineX = 3;
  render(0);
  std::vector<int> row = indices(0);
  const int firstTile[5] = {1, 0, 1, 0, 1};  // pixels 3-7 of 0x55
  for (int x = 0; x < 5; ++x) EXPECT_EQ(row[x], firstTile[x]) << x;
  EXPECT_EQ(row[5], 3);
}

TEST_F(RendererTest, LineWithoutFineScrollEndsAtItsStartColumnInTheOtherNameTable) {
  ppu.mask = 0x08;
  ppu.vramAddress = 0x3000 | 0x0800 | (7 << 5) | 9;
  render(0);
  EXPECT_EQ(ppu.vramAddress, 0x3000 | 0x0800 | 0x0400 | (7 << 5) | 9);
}

TEST_F(RendererTest, BackgroundClippingShowsTheBackdropWithSpritesOverIt) {
  hideAllSprites();
  fillScreen(0, 1);
  setTile(0, 1, 0xFF, 0xFF);
  setTile(0, 2, 0xFF, 0x00);
  setSprite(0, 0, 2, 0x01, 4);
  ppu.mask = 0x1C;  // sprites shown at the left, background clipped
  render(2);
  std::vector<int> row = indices(2);
  const int expected[14] = {0, 0, 0, 0, 0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 3, 3};
  for (int x = 0; x < 14; ++x) EXPECT_EQ(row[x], expected[x]) << x;

  ppu.mask = 0x1A;  // now sprites clipped, background shown
  ppu.vramAddress = 0;
  render(2);
  row = indices(2);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(row[x], 3) << x;
  for (int x = 8; x < 12; ++x) EXPECT_EQ(row[x], 0x15) << x;
}

TEST_F(RendererTest, BehindBackgroundSpritePixelsLetOpaqueBackgroundCover) {
  hideAllSprites();
  // Background: opaque in the left half of every tile.
  fillScreen(0, 1);
  setTile(0, 1, 0xF0, 0x00);
  setTile(0, 2, 0xFF, 0x00);
  setSprite(0, 50, 2, 0x20 | 0x01, 16);  // behind, palette 1
  setSprite(1, 50, 2, 0x02, 16);         // front, palette 2, same place
  setSprite(2, 50, 2, 0x03, 40);         // front alone
  setSprite(3, 50, 2, 0x20, 64);         // behind alone
  ppu.mask = 0x1E;
  ppu.fineX = 2;
  render(50);
  std::vector<int> row = indices(50);
  // Stream pixel s = x + 2 is opaque background when (s & 7) < 4.
  for (int x = 16; x < 24; ++x) {
    bool opaque = ((x + 2) & 7) < 4;
    EXPECT_EQ(row[x], opaque ? 1 : 0x15) << x;
    EXPECT_EQ(row[x + 24], 0x1D) << x + 24;
    EXPECT_EQ(row[x + 48], opaque ? 1 : 0x11) << x + 48;
  }
  // The same line drawn in the plain order without the behind sprites.
  setSprite(0, 0xFF, 2, 0, 0);
  setSprite(3, 0xFF, 2, 0, 0);
  render(50);
  row = indices(50);
  for (int x = 16; x < 24; ++x) EXPECT_EQ(row[x], 0x19) << x;
}

TEST_F(RendererTest, BehindOrderHonoursClippingAndRightEdge) {
  hideAllSprites();
  fillScreen(0, 1);
  setTile(0, 1, 0x0F, 0x00);  // opaque right half only
  setTile(0, 2, 0xFF, 0x00);
  setSprite(0, 10, 2, 0x20, 0);    // behind, partly clipped at the left
  setSprite(1, 10, 2, 0x01, 252);  // front, partly past the right edge
  ppu.mask = 0x18;                 // both clipped at the left
  render(10);
  std::vector<int> row = indices(10);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(row[x], 0) << x;  // clipped: backdrop only
  for (int x = 8; x < 16; ++x) EXPECT_EQ(row[x], x < 12 ? 0 : 1) << x;
  for (int x = 252; x < 256; ++x) EXPECT_EQ(row[x], 0x15) << x;
  EXPECT_EQ(frame[10 * pitch + 256], 0xDEADBEEFu);
}

TEST_F(RendererTest, SpriteZeroHitNeedsBothOpaqueRightOfTheClippedColumns) {
  hideAllSprites();
  setTile(0, 1, 0xFF, 0x00);
  setTile(0, 3, 0x04, 0x00);  // column 5 of the tile
  setTile(0, 4, 0x80, 0x00);  // column 0 of the tile
  struct Case {
    const char* name;
    uint8_t mask;
    uint8_t spriteX;
    uint8_t spriteTile;
    uint8_t firstTile;
    uint8_t secondTile;
    bool hit;
  };
  const Case cases[] = {
      {"column 5, both clipped", 0x18, 0, 1, 3, 0, false},
      {"column 5, shown", 0x1E, 0, 1, 3, 0, true},
      {"column 8, both clipped", 0x18, 1, 1, 0, 4, true},
      {"column 8 from x 8", 0x18, 8, 1, 0, 4, true},
      {"sprite transparent there", 0x1E, 8, 0, 0, 4, false},
      {"background disabled still hits", 0x10, 8, 1, 0, 4, true},
  };
  for (const Case& c : cases) {
    ppu.spriteZeroHit = 0;
    fillScreen(0, 0);
    nameTables[0] = c.firstTile;
    nameTables[1] = c.secondTile;
    setSprite(0, 0, c.spriteTile, 0, c.spriteX);
    ppu.mask = c.mask;
    ppu.vramAddress = 0;
    render(3);
    EXPECT_EQ(ppu.spriteZeroHit, c.hit ? 0x40 : 0) << c.name;
  }
}

TEST_F(RendererTest, SpriteZeroHitFollowsFineAndCoarseScrollAcrossNameTables) {
  hideAllSprites();
  setTile(0, 1, 0xFF, 0x00);
  setTile(0, 4, 0x01, 0x00);     // rightmost pixel only
  setTile(0, 5, 0x80, 0x00);     // leftmost pixel only
  setTileRow(0, 6, 0, 0x01, 0);  // sprite: rightmost pixel, row 0
  ppu.mask = 0x1E;
  // Start at coarse X 30 with fine X 5: screen column x shows stream x + 5.
  ppu.fineX = 5;
  ppu.vramAddress = (3 << 5) | 30;
  nameTables[3 * 32 + 31] = 4;        // stream 8-15 → screen 3-10
  nameTables[1024 + 3 * 32 + 0] = 5;  // stream 16-23 → screen 11-18
  setSprite(0, 40, 6, 0, 4);          // its pixel at screen 11
  render(40);
  EXPECT_EQ(ppu.spriteZeroHit, 0x40);

  ppu.spriteZeroHit = 0;
  setSprite(0, 40, 6, 0, 3);  // screen 10: the background's rightmost pixel of column 31
  ppu.vramAddress = (3 << 5) | 30;
  render(40);
  EXPECT_EQ(ppu.spriteZeroHit, 0x40);

  ppu.spriteZeroHit = 0;
  setSprite(0, 40, 6, 0, 5);  // screen 12: transparent background
  ppu.vramAddress = (3 << 5) | 30;
  render(40);
  EXPECT_EQ(ppu.spriteZeroHit, 0);

  // Only sprite 0 itself tests, and only when it is first on the line.
  setSprite(0, 0xF0, 6, 0, 4);
  setSprite(1, 40, 6, 0, 4);
  ppu.vramAddress = (3 << 5) | 30;
  render(40);
  EXPECT_EQ(ppu.spriteZeroHit, 0);
}

TEST_F(RendererTest, RightClipOptionHidesTheLastEightColumnsWhileBackgroundIsClipped) {
  hideAllSprites();
  setTile(0, 1, 0xFF, 0x00);
  setSprite(0, 0, 1, 0, 250);
  struct Case {
    bool option;
    uint8_t mask;
    bool hidden;
  };
  for (Case c : {Case{true, 0x1C, true}, Case{false, 0x1C, false}, Case{true, 0x1E, false}}) {
    clipRight8 = c.option;
    ppu.mask = c.mask;
    render(1);
    std::vector<int> row = indices(1);
    for (int x = 248; x < 250; ++x) EXPECT_EQ(row[x], 0) << x;
    for (int x = 250; x < 256; ++x) EXPECT_EQ(row[x], c.hidden ? 0 : 0x11) << x;
  }
}

TEST_F(RendererTest, SpriteFetchesAreReportedInListOrderBeforeTheBackground) {
  hideAllSprites();
  installHook();
  setSprite(5, 20, 0x31, 0, 0);
  setSprite(9, 20, 0x32, 0x20, 0);
  ppu.control = 0x08;
  ppu.mask = 0x10;  // sprites only: no background reports
  render(22);
  ASSERT_EQ(fetches.size(), 2u);
  EXPECT_EQ(fetches[0], (Fetch{1, 0x31, -1}));
  EXPECT_EQ(fetches[1], (Fetch{1, 0x32, -1}));

  fetches.clear();
  ppu.control = 0x20;
  setSprite(5, 20, 0x31, 0, 0);
  ppu.mask = 0x18;
  render(22);
  ASSERT_EQ(fetches.size(), 2u + 33u);
  EXPECT_EQ(fetches[0], (Fetch{1, 0x30, -1}));
  EXPECT_EQ(fetches[1], (Fetch{0, 0x32, -1}));
  EXPECT_EQ(fetches[2].offset, 0);
}

TEST_F(RendererTest, BankSwitchInTheFetchHookAffectsTheFollowingTiles) {
  uint8_t otherBank[1024] = {};
  for (int row = 0; row < 8; ++row) otherBank[1 * 16 + row] = 0xFF;  // tile 1: value 1
  bankOnFd = otherBank;
  installHook();
  setTile(0, 1, 0xFF, 0xFF);  // value 3 before the switch
  for (int t = 0; t < 32; ++t) nameTables[t] = static_cast<uint8_t>(t == 4 ? 0xFD : 1);
  ppu.mask = 0x0A;
  render(0);
  std::vector<int> row = indices(0);
  EXPECT_EQ(row[0], 3);
  EXPECT_EQ(row[31], 3);
  EXPECT_EQ(row[40], 1);
  EXPECT_EQ(row[255], 1);
}

TEST_F(RendererTest, SixteenBitTablesDrawTheSamePicture) {
  hideAllSprites();
  setTile(0, 1, 0xAA, 0x0F);
  fillScreen(0, 1, 0x1B);
  setTile(0, 2, 0x3C, 0xC3);
  setSprite(0, 7, 2, 0x22, 30);
  setSprite(1, 7, 2, 0x41, 90);
  ppu.mask = 0x1E;
  ppu.fineX = 6;
  ppu.vramAddress = 0x2000 | (4 << 5) | 13;
  render(9);
  uint16_t start = 0x2000 | (4 << 5) | 13;
  uint16_t after = ppu.vramAddress;
  colourTable32 = nullptr;
  colourTable16 = table16;
  ppu.vramAddress = start;
  renderLine(9, frame16.data(), pitch);
  EXPECT_EQ(ppu.vramAddress, after);
  for (int x = 0; x < 256; ++x)
    ASSERT_EQ(frame16[9 * pitch + x], table16[at(9, x) - 0x00A00000u]) << x;
  EXPECT_EQ(frame16[9 * pitch + 256], 0xBEEF);
}

TEST_F(RendererTest, UnlockedFrameStillStepsScrollAndFlags) {
  hideAllSprites();
  setTile(0, 1, 0xFF, 0x00);
  fillScreen(0, 1);
  setSprite(0, 0, 1, 0, 20);
  ppu.mask = 0x1E;
  renderLine(4, nullptr, 0);
  EXPECT_EQ(ppu.spriteZeroHit, 0x40);
  EXPECT_EQ(ppu.vramAddress, 0x0400);
}

struct ScrollCase {
  const char* name;
  uint16_t before;
  uint16_t temp;
  uint16_t after;
};

class EndLineScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(EndLineScrollTest, StepsFineAndCoarseY) {
  const ScrollCase& c = GetParam();
  PpuState saved = ppu;
  ppu.vramAddress = c.before;
  ppu.tempAddress = c.temp;
  endLineScroll();
  EXPECT_EQ(ppu.vramAddress, c.after) << std::hex << ppu.vramAddress;
  ppu = saved;
}

INSTANTIATE_TEST_SUITE_P(
    Wraps, EndLineScrollTest,
    ::testing::Values(ScrollCase{"fine Y steps, coarse X reloads", 0x2000 | 0x0400 | (5 << 5) | 17,
                                 0x0403, 0x3000 | 0x0400 | (5 << 5) | 3},
                      ScrollCase{"fine Y 7 moves to the next tile row", 0x7000 | (5 << 5) | 9,
                                 0x0000, (6 << 5)},
                      ScrollCase{"row 29 wraps into the other vertical table",
                                 0x7000 | (29 << 5) | 0x0400, 0x0011, 0x0800 | 0x0011},
                      ScrollCase{"row 29 from the lower table wraps to the upper",
                                 0x7800 | (29 << 5), 0x0000, 0x0000},
                      ScrollCase{"row 31 wraps in the same table", 0x7800 | (31 << 5) | 0x0400 | 5,
                                 0x0000, 0x0800},
                      ScrollCase{"row 30 steps to 31", 0x7000 | (30 << 5), 0x0000, (31 << 5)}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(StartFrameScrollTest, CopiesTheTemporaryAddressOnlyWhileRendering) {
  PpuState saved = ppu;
  ppu.tempAddress = 0x2C45;
  ppu.vramAddress = 0x1111;
  ppu.mask = 0x06;
  startFrameScroll();
  EXPECT_EQ(ppu.vramAddress, 0x1111);
  ppu.mask = 0x10;
  startFrameScroll();
  EXPECT_EQ(ppu.vramAddress, 0x2C45);
  ppu = saved;
}

}  // namespace
