// The dot PPU's pictures and sprite flags on small hand-built scenes, and the
// same frames run in one stretch and a dot at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "dot_ppu_fixture.h"
#include "ppu/dot_ppu.h"
#include "ppu/dot_ppu_chunk.h"
#include "ppu/ppu_state.h"

namespace {

class DotPpuPicture : public DotPpuTest {
 protected:
  // Past the reset period with the scroll, control and mask given, then
  // into the next frame, where the pre-render line has set v from t.
  void startRendering(uint8_t control, uint8_t mask, uint8_t scrollX = 0, uint8_t scrollY = 0) {
    passResetPeriod();
    write(0x2000, control);
    write(0x2005, scrollX);
    write(0x2005, scrollY);
    write(0x2001, mask);
    runUntilDone(dotPpuPreRenderLine(), 340);
  }
  // Flag checks one dot apart: clear after `dot` - 1 of the line, set after it.
  void expectHitAt(int line, int dot) {
    runUntilDone(line, dot - 1);
    EXPECT_EQ(ppu.spriteZeroHit, 0) << "line " << line << " dot " << dot - 1;
    runUntilDone(line, dot);
    EXPECT_EQ(ppu.spriteZeroHit, 0x40) << "line " << line << " dot " << dot;
  }
};

// Pixel value (0-3) of a column pattern: tile 1 in even columns, 2 in odd.
int columnValue(int position) {
  int column = position / 8;
  int bit = position % 8;
  if (column % 2 == 0) return bit < 4 ? 1 : 0;  // tile 1: low 0xF0
  return 3;                                     // tile 2: both planes 0xFF
}

TEST_F(DotPpuPicture, BackgroundScrollsByFineXAndShowsRowZeroOnLineZero) {
  setTile(0, 1, 0xF0, 0x00);
  setTile(0, 2, 0xFF, 0xFF);
  for (int i = 0; i < 960; ++i) nameTables[i] = (i % 2) ? 2 : 1;
  for (int i = 0; i < 960; ++i) nameTables[1024 + i] = (i % 2) ? 2 : 1;
  // Tile row 0 of screen 0 differs: tile 3 (all transparent) everywhere.
  setTile(0, 3, 0x00, 0x00);
  std::memset(nameTables, 3, 32);
  startRendering(0x00, 0x0A, 3, 8);  // coarse Y 1: row 0 of the picture is tile row 1
  runUntilDone(240, 0);
  for (int line : {0, 7, 100}) {
    std::vector<int> expected;
    for (int x = 0; x < 256; ++x) expected.push_back(columnValue(x + 3));
    EXPECT_EQ(rowIndices(line), expected) << "line " << line;
  }
}

TEST_F(DotPpuPicture, LeftColumnClippingHidesBackgroundAndSprites) {
  setTile(0, 1, 0xFF, 0x00);
  fillScreen(0, 1, 0x55);  // palette 1 everywhere
  setTile(0, 2, 0x00, 0xFF);
  setSprite(5, 19, 2, 0x02, 2);  // palette 2, X 2, on lines 20-27
  startRendering(0x00, 0x18);    // neither left column shown
  runUntilDone(240, 0);
  std::vector<int> row = rowIndices(20);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(row[x], 0) << x;
  EXPECT_EQ(row[8], 0x10 + 2 * 4 + 2);  // sprite value 2 over the background
  EXPECT_EQ(row[9], 0x10 + 2 * 4 + 2);
  EXPECT_EQ(row[10], 4 + 1);
  EXPECT_EQ(rowIndices(19)[9], 4 + 1);  // no sprite on the line of its Y
}

TEST_F(DotPpuPicture, SpritePriorityFollowsTheLowestOpaqueSprite) {
  setTile(0, 1, 0xF0, 0x00);  // background opaque in the left half of each tile
  fillScreen(0, 1);
  setTile(0, 2, 0xFF, 0xFF);
  // Sprite 1 behind the background at X 16; sprite 2 in front at X 16 too
  // (hidden under sprite 1 where the background is opaque); sprite 3 in
  // front at X 40.
  setSprite(1, 49, 2, 0x21, 16);
  setSprite(2, 49, 2, 0x02, 16);
  setSprite(3, 49, 2, 0x03, 40);
  startRendering(0x00, 0x1E);
  runUntilDone(240, 0);
  std::vector<int> row = rowIndices(50);
  EXPECT_EQ(row[16], 1);             // background over the behind sprite
  EXPECT_EQ(row[20], 0x10 + 4 + 3);  // the behind sprite over transparent background
  EXPECT_EQ(row[40], 0x10 + 12 + 3);
  EXPECT_EQ(row[44], 0x10 + 12 + 3);
  EXPECT_EQ(row[48], 1);
}

TEST_F(DotPpuPicture, SpriteZeroHitComesAtThePixelsDotButNeverAtX255OrClippedColumns) {
  setTile(0, 1, 0xFF, 0x00);
  fillScreen(0, 1);
  setTile(0, 2, 0x80, 0x00);  // one opaque pixel at the sprite's X
  setSprite(0, 30, 2, 0x00, 40);
  startRendering(0x00, 0x1E);
  expectHitAt(31, 41);
  runUntilDone(261, 1);
  EXPECT_EQ(ppu.spriteZeroHit, 0);

  setSprite(0, 30, 2, 0x00, 255);
  runUntilDone(240, 0);
  EXPECT_EQ(ppu.spriteZeroHit, 0);

  // Left columns clipped: the sprite's pixels at X 3-7 cannot hit.
  setTile(0, 3, 0xFF, 0x00);
  setSprite(0, 30, 3, 0x00, 3);
  write(0x2001, 0x18);
  expectHitAt(31, 9);
}

TEST_F(DotPpuPicture, SpriteZeroNeedsBothLayersEnabled) {
  setTile(0, 1, 0xFF, 0x00);
  fillScreen(0, 1);
  setSprite(0, 60, 1, 0x00, 100);
  startRendering(0x00, 0x10);  // sprites only
  runUntilDone(240, 0);
  EXPECT_EQ(ppu.spriteZeroHit, 0);
  write(0x2001, 0x1E);
  expectHitAt(61, 101);
}

TEST_F(DotPpuPicture, NineSpritesOnALineSetOverflowButEightDoNot) {
  for (int n = 0; n < 8; ++n) setSprite(n, 80, 0, 0, static_cast<uint8_t>(n * 10));
  startRendering(0x00, 0x18);
  runUntilDone(240, 0);
  EXPECT_EQ(ppu.spriteOverflow, 0);
  setSprite(20, 84, 0, 0, 200);
  runUntilDone(84, 64);
  EXPECT_EQ(ppu.spriteOverflow, 0);
  runUntilDone(84, 256);
  EXPECT_EQ(ppu.spriteOverflow, 0x20);
}

TEST_F(DotPpuPicture, OverflowScanStepsTheByteIndexWithTheSprite) {
  for (int n = 0; n < 8; ++n) setSprite(n, 80, 0, 0, 0);
  // Sprite 9 covers the line but the scan looks at its tile byte, which
  // does not look like a Y on the line: no overflow.
  setSprite(8, 200, 0, 0, 0);
  setSprite(9, 80, 0, 0, 0);
  startRendering(0x00, 0x18);
  runUntilDone(240, 0);
  EXPECT_EQ(ppu.spriteOverflow, 0);
  // Sprite 10's attribute byte, read as a Y, is on line 80: overflow, though
  // no ninth sprite covers the line.
  setSprite(9, 200, 0, 0, 0);
  setSprite(10, 200, 0, 80, 0);
  runUntilDone(240, 0);
  EXPECT_EQ(ppu.spriteOverflow, 0x20);
}

TEST_F(DotPpuPicture, TallSpritesTakeTheirTableFromTheTileAndFlipAcrossBothHalves) {
  setTile(1, 4, 0xFF, 0x00);  // table $1000, tiles 4 and 5
  setTile(1, 5, 0x00, 0xFF);
  setSprite(0, 99, 5, 0x00, 60);  // tile 5: table 1, top half tile 4
  setSprite(1, 99, 5, 0x80, 80);  // flipped vertically
  startRendering(0x20, 0x1E);
  runUntilDone(240, 0);
  EXPECT_EQ(indexAt(100, 60), 0x11);
  EXPECT_EQ(indexAt(115, 60), 0x12);
  EXPECT_EQ(indexAt(100, 80), 0x12);
  EXPECT_EQ(indexAt(115, 80), 0x11);
  EXPECT_EQ(indexAt(116, 60), 0);
}

TEST_F(DotPpuPicture, WithRenderingOffTheBackdropOrThePaletteEntryAtVShows) {
  passResetPeriod();
  runUntilDone(10, 0);
  EXPECT_EQ(indexAt(9, 5), 0);
  setAddress(0x3F05);
  runUntilDone(10, 256);
  EXPECT_EQ(indexAt(10, 255), 5);
  setAddress(0x3F10);  // a mirror of the backdrop
  runUntilDone(11, 256);
  EXPECT_EQ(indexAt(11, 0), 0);
}

TEST_F(DotPpuPicture, MidLineScrollWriteTakesEffectAtItsDot) {
  setTile(0, 1, 0xFF, 0x00);
  setTile(0, 2, 0x00, 0xFF);
  fillScreen(0, 1);
  fillScreen(1, 2);
  startRendering(0x00, 0x0A);
  runUntilDone(120, 100);
  write(0x2005, 0x05);  // fine X 5 from the next dot on
  runUntilDone(121, 0);
  EXPECT_EQ(indexAt(120, 99), 1);
  EXPECT_EQ(indexAt(120, 100), 1);
  // Pixel 100 + 5 lies in the same tile; pixel 251 + 5 is in the next name
  // table's first tile.
  EXPECT_EQ(indexAt(120, 251), 2);
  EXPECT_EQ(indexAt(120, 250), 1);
}

// A busy frame with register accesses at given dots.
struct Access {
  int line;
  int dot;
  uint16_t address;  // 0: the board switches the background's pattern pages
  int value;         // -1 for a read
};

uint8_t otherPatterns[4096];

std::vector<uint16_t> heard;
void hearAddress(uint16_t address) { heard.push_back(address); }

std::vector<uintptr_t> fetchReports;
uintptr_t reportFetch(uintptr_t table, uintptr_t tile, intptr_t offset) {
  fetchReports.push_back(table << 24 | tile << 12 | static_cast<uintptr_t>(offset & 0xFFF));
  return 0;
}
uintptr_t reportLine(uintptr_t line, uintptr_t mask) {
  fetchReports.push_back(0xF0000000u | line << 8 | mask);
  return 0;
}

enum class Listener { none, board, plugin };

class DotPpuStretches : public DotPpuPicture, public ::testing::WithParamInterface<Listener> {
 protected:
  void busyScene() {
    std::mt19937 random(1234);
    for (uint8_t& byte : chr) byte = static_cast<uint8_t>(random());
    for (uint8_t& byte : nameTables) byte = static_cast<uint8_t>(random());
    for (int n = 0; n < 64; ++n)
      setSprite(n, static_cast<uint8_t>(random() % 240), static_cast<uint8_t>(random()),
                static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    // Crowd a few lines to reach the overflow scan.
    for (int n = 0; n < 12; ++n) ppu.spriteRam[n * 4] = 150;
    ppu.spriteRam[0] = 20;
  }

  // Runs to the end of the next frame's picture, one stretch between writes
  // or one dot at a time.
  // Returns what the reads read.
  std::vector<uint8_t> runFrame(const std::vector<Access>& accesses, bool dotByDot) {
    std::vector<uint8_t> reads;
    for (const Access& a : accesses) {
      runTo(a.line, a.dot, dotByDot);
      if (a.address == 0) {
        for (int k = 0; k < 4; ++k) ppu.chrPages[k] = (a.value ? otherPatterns : chr) + k * 1024;
      } else if (a.value < 0) {
        reads.push_back(read(a.address));
      } else
        write(a.address, static_cast<uint8_t>(a.value));
    }
    runTo(241, 2, dotByDot);
    return reads;
  }
  void runTo(int line, int dot, bool dotByDot) {
    if (!dotByDot) return runUntilDone(line, dot);
    while (!(dotPpuScanline() == line && dotPpuDot() == dot + 1))
      dotPpuRunTo(dotPpuTickOfNextDot());
  }
};

TEST_P(DotPpuStretches, OneStretchAndSingleDotsGiveTheSameFrameStateAndBusTraffic) {
  uintptr_t table[instanceWordCount] = {};
  if (GetParam() == Listener::board) boardLines.ppuAddress = hearAddress;
  if (GetParam() == Listener::plugin) {
    table[instanceFetchHook] = reinterpret_cast<uintptr_t>(&reportFetch);
    table[instanceScanlineHook] = reinterpret_cast<uintptr_t>(&reportLine);
    mapperPlugin.instance = table;
  }
  busyScene();
  startRendering(0x08, 0x1E, 13, 17);
  const std::vector<Access> accesses = {
      {30, 100, 0x2005, 0x33},  {30, 101, 0x2005, 0x10},  {60, 5, 0x2001, 0x18},
      {60, 200, 0x2001, 0x1E},  {90, 255, 0x2000, 0x28},  {100, 70, 0x2004, -1},
      {100, 250, 0x2004, -1},   {120, 66, 0x2003, 0x05},  {120, 140, 0x2004, 0x11},
      {150, 100, 0x2002, -1},   {151, 262, 0x2004, -1},   {150, 300, 0x2006, 0x24},
      {150, 303, 0x2006, 0x80}, {200, 10, 0x2007, 0x00},  {210, 10, 0x2007, -1},
      {220, 257, 0x2001, 0x00}, {221, 200, 0x2001, 0x1E},
  };
  PpuState startPpu = ppu;
  std::vector<uint8_t> start = saveDotPpuChunk();
  heard.clear();
  fetchReports.clear();
  std::vector<uint8_t> wholeReads = runFrame(accesses, false);
  std::vector<uint32_t> wholeFrame = frame;
  std::vector<uint8_t> wholeState = saveDotPpuChunk();
  PpuState wholePpu = ppu;
  std::vector<uint16_t> wholeHeard = heard;
  std::vector<uintptr_t> wholeReports = fetchReports;

  ppu = startPpu;
  ASSERT_TRUE(checkDotPpuChunk(start.data(), start.size()));
  loadDotPpuChunk(start.data(), start.size());
  frame.assign(frame.size(), 0xDEADBEEF);
  heard.clear();
  fetchReports.clear();
  std::vector<uint8_t> reads = runFrame(accesses, true);

  EXPECT_EQ(reads, wholeReads);
  EXPECT_EQ(frame, wholeFrame);
  EXPECT_EQ(saveDotPpuChunk(), wholeState);
  EXPECT_EQ(std::memcmp(&ppu, &wholePpu, offsetof(PpuState, chrPages)), 0);
  EXPECT_EQ(heard, wholeHeard);
  EXPECT_EQ(fetchReports, wholeReports);
  if (GetParam() == Listener::board) {
    EXPECT_GT(heard.size(), 200u * 34 * 4);
  }
  if (GetParam() == Listener::plugin) {
    EXPECT_GT(fetchReports.size(), 200u * 34);
  }
  mapperPlugin.instance = nullptr;
}

TEST_F(DotPpuStretches, ABankSwitchInsideATileGroupReachesOnlyTheFetchesAfterIt) {
  busyScene();
  for (size_t i = 0; i < sizeof otherPatterns; ++i) otherPatterns[i] = static_cast<uint8_t>(~i * 3);
  startRendering(0x00, 0x1E, 0, 0);
  const std::vector<Access> accesses = {{40, 102, 0, 1}, {40, 131, 0, 0}, {41, 326, 0, 1}};
  PpuState startPpu = ppu;
  std::vector<uint8_t> start = saveDotPpuChunk();
  // Heard dot by dot, every fetch at its own dot: the reference.
  boardLines.ppuAddress = hearAddress;
  runFrame(accesses, true);
  std::vector<uint32_t> reference = frame;
  boardLines = BoardLines{};
  for (bool dotByDot : {false, true}) {
    ppu = startPpu;
    loadDotPpuChunk(start.data(), start.size());
    frame.assign(frame.size(), 0xDEADBEEF);
    runFrame(accesses, dotByDot);
    EXPECT_EQ(frame, reference) << (dotByDot ? "dot by dot" : "in stretches");
  }
  for (int k = 0; k < 4; ++k) ppu.chrPages[k] = chr + k * 1024;
}

// A CPU waiting on $2002 asks for the time every few cycles; the PPU may
// leave dots to run later, but every read must see what running each dot
// at once would have shown.
TEST_F(DotPpuStretches, PollingTheStatusSeesWhatRunningEveryDotAtOnceShows) {
  busyScene();
  setSprite(0, 100, 0x11, 0x00, 90);  // sprite 0 over the busy background: a hit on line 101
  startRendering(0x00, 0x1E, 5, 3);
  PpuState startPpu = ppu;
  std::vector<uint8_t> start = saveDotPpuChunk();
  auto poll = [&](bool catchUpEachTime) {
    std::vector<uint8_t> reads;
    uint64_t tick = dotPpuTickOfNextDot();
    for (int i = 0; i < 262 * 341 / 21 + 40; ++i, tick += 7 * 12) {
      dotPpuRunTo(tick);
      if (catchUpEachTime) dotPpuCatchUp();
      reads.push_back(read(0x2002));
      if (i % 97 == 0) reads.push_back(read(0x2000));  // the open bus, read in passing
    }
    dotPpuCatchUp();
    return reads;
  };
  std::vector<uint8_t> expected = poll(true);
  std::vector<uint32_t> expectedFrame = frame;
  std::vector<uint8_t> expectedState = saveDotPpuChunk();
  // The reads saw the hit, the overflow and VBlank come.
  for (uint8_t flag : {0x40, 0x20, 0x80})
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [&](uint8_t r) { return r & flag; }));

  ppu = startPpu;
  loadDotPpuChunk(start.data(), start.size());
  frame.assign(frame.size(), 0xDEADBEEF);
  EXPECT_EQ(poll(false), expected);
  EXPECT_EQ(frame, expectedFrame);
  EXPECT_EQ(saveDotPpuChunk(), expectedState);
}

INSTANTIATE_TEST_SUITE_P(Listeners, DotPpuStretches,
                         ::testing::Values(Listener::none, Listener::board, Listener::plugin));

}  // namespace
