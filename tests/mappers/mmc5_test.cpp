// MMC5 over the fake host: PRG modes with ROM and RAM banks, CHR sets,
// name tables from CIRAM, ExRAM and the fill page, ExRAM's modes, the
// multiplier, the scanline IRQ, and a state of any size.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

struct PrgCase {
  uint8_t mode;
  Writes writes;
  std::vector<int> banks;  // the 8 KB bank at $8000, $A000, $C000, $E000 (RAM: -1)
};

TEST(Mmc5, PrgModesGroupTheirRegisters) {
  const PrgCase cases[] = {
      {0, {{0x5117, 0x87}}, {4, 5, 6, 7}},
      {1, {{0x5115, 0x83}, {0x5117, 0x8B}}, {2, 3, 10, 11}},
      {2, {{0x5115, 0x85}, {0x5116, 0x89}, {0x5117, 0x8F}}, {4, 5, 9, 15}},
      {3, {{0x5114, 0x81}, {0x5115, 0x82}, {0x5116, 0x83}, {0x5117, 0x84}}, {1, 2, 3, 4}},
  };
  for (const PrgCase& c : cases) {
    FakeCartridge cart(5, 128, 128);
    cart.write(0x5100, c.mode);
    writeAll(cart, c.writes);
    EXPECT_EQ(prgBanks(cart), c.banks) << int{c.mode};
  }
}

TEST(Mmc5, WorkRamBanksAndTheirProtection) {
  FakeCartridge cart(5, 128, 128);
  cart.write(0x5100, 3);
  cart.write(0x5113, 2);
  cart.write(0x6000, 0x11);  // protected: lost
  EXPECT_EQ(cart.read(0x6000), 0);
  cart.write(0x5102, 2);
  cart.write(0x5103, 1);
  cart.write(0x6000, 0x22);
  EXPECT_EQ(cart.workRam[2 * 8192], 0x22);
  cart.write(0x5114, 0x02);  // RAM bank 2 at $8000 too
  EXPECT_EQ(cart.read(0x8000), 0x22);
  cart.write(0x8001, 0x33);
  EXPECT_EQ(cart.workRam[2 * 8192 + 1], 0x33);
  cart.write(0x5114, 0x82);  // ROM again: writes go nowhere
  cart.write(0x8002, 0x44);
  EXPECT_EQ(cart.workRam[2 * 8192 + 2], 0);
}

TEST(Mmc5, ChrModesAndSets) {
  FakeCartridge cart(5, 128, 256);
  cart.write(0x5101, 3);
  for (uint8_t r = 0; r < 8; ++r)
    cart.write(static_cast<uint16_t>(0x5120 + r), static_cast<uint8_t>(0x10 + r));
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
  // 8x8 sprites: the set written last serves everything.
  for (uint8_t r = 0; r < 4; ++r)
    cart.write(static_cast<uint16_t>(0x5128 + r), static_cast<uint8_t>(0x20 + r));
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{0x20, 0x21, 0x22, 0x23, 0x20, 0x21, 0x22, 0x23}));
  cart.write(0x5101, 1);  // 4 KB: $5123 and $5127 for set A, written last
  cart.write(0x5127, 3);
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{0x4C, 0x4D, 0x4E, 0x4F, 12, 13, 14, 15}));
  // 8x16 sprites: sprite fetches take set A, background fetches set B.
  cart.ppuRegisters = 0x20;
  cart.fetch(0, 0, -1);
  EXPECT_EQ(cart.chrRomBank(4), 12);
  cart.fetch(0, 0, 5);
  EXPECT_EQ(cart.chrRomBank(4), 0x8C);
}

TEST(Mmc5, NameTablesFromCiramExramAndFill) {
  FakeCartridge cart(5, 128, 128);
  cart.write(0x5104, 0);
  cart.write(0x5106, 0x42);
  cart.write(0x5107, 2);
  cart.write(0x5105, 0xE4);  // 0, 1, ExRAM, fill
  EXPECT_EQ(cart.nameTable(0), 0);
  EXPECT_EQ(cart.nameTable(1), 1);
  const std::vector<uint8_t>& exram = cart.boardRam["mmc5 exram"];
  ASSERT_EQ(exram.size(), 1024u);
  EXPECT_EQ(cart.nameTablePages[2], exram.data());
  ASSERT_NE(cart.nameTablePages[3], nullptr);
  EXPECT_EQ(cart.nameTablePages[3][0], 0x42);
  EXPECT_EQ(cart.nameTablePages[3][960], 0xAA);
}

TEST(Mmc5, ExramModesMultiplierAndIrq) {
  FakeCartridge cart(5, 128, 128);
  cart.write(0x5104, 2);
  cart.write(0x5C10, 0x5A);
  EXPECT_EQ(cart.readBus(0x5C10), 0x5A);
  cart.write(0x5104, 3);  // read-only
  cart.write(0x5C10, 0x00);
  EXPECT_EQ(cart.readBus(0x5C10), 0x5A);
  cart.write(0x5104, 1);  // extended attributes: tile 0x10's bank and palette
  cart.write(0x5104, 2);
  cart.write(0x5C11, 0xC5);
  cart.write(0x5104, 1);
  cart.fetch(1, 0, 0x11);
  EXPECT_EQ(cart.chrRomBank(4), 5 * 4);

  cart.write(0x5205, 200);
  cart.write(0x5206, 123);
  EXPECT_EQ(cart.readBus(0x5205) | cart.readBus(0x5206) << 8, 200 * 123);

  cart.write(0x5203, 100);
  cart.write(0x5204, 0x80);
  std::vector<int> requests;
  for (uintptr_t line = 0; line <= 240; ++line) {
    cart.scanline(line, 0x18);
    if (cart.irqLine) {
      requests.push_back(static_cast<int>(line));
      EXPECT_EQ(cart.readBus(0x5204) & 0xC0, 0xC0);  // pending, in frame; the read acknowledges
    }
  }
  EXPECT_EQ(requests, (std::vector<int>{100}));
  EXPECT_EQ(cart.readBus(0x5204) & 0x40, 0) << "vertical blank ends the frame";
}

TEST(Mmc5, StateOfAnySizeRestoresBanksAndExram) {
  FakeCartridge cart(5, 256, 256);
  writeAll(cart, {{0x5100, 3},
                  {0x5114, 0x85},
                  {0x5101, 3},
                  {0x5122, 0x33},
                  {0x5104, 2},
                  {0x5C00, 0x77},
                  {0x5203, 50}});
  const std::vector<int> mapping = mappingOf(cart);
  ASSERT_TRUE(cart.extension && cart.extension->stateSize);
  const std::vector<uint8_t> state = cart.saveBoardState();
  EXPECT_GT(state.size(), 0u);
  FakeCartridge fresh(5, 256, 256);
  ASSERT_TRUE(fresh.loadBoardState(state));
  EXPECT_EQ(mappingOf(fresh), mapping);
  EXPECT_FALSE(fresh.loadBoardState(std::vector<uint8_t>(state.size() + 1)));
}

}  // namespace

namespace {

// The exact model: one rendered line's fetches as the PPU announces them,
// beginning with the three fetches of one name-table address.
struct ExactLine {
  FakeCartridge& cart;
  uint64_t tick = 0;
  void fetch(uint16_t address) {
    cart.ppuTick = (tick += 8);
    cart.extension->ppuAddress(address);
  }
  void start() {
    fetch(0x2002);
    fetch(0x2002);
    fetch(0x2002);  // the line begins: fetch 0, tile 2's name
  }
};

ImageFacts exactFacts() {
  ImageFacts facts{};
  facts.exactTiming = 1;
  return facts;
}

TEST(Mmc5Exact, CountedFetchesTellSpritesFromBackground) {
  FakeCartridge cart(5, 128, 256, 0, exactFacts());
  cart.ppuRegisters = 0x0020 | 0x1800;  // 8x16 sprites, rendering
  cart.write(0x5101, 3);
  cart.write(0x5124, 0x11);  // set A, $1000
  cart.write(0x512B, 0x22);  // set B, $0C00 and $1C00
  ExactLine line{cart};
  line.start();
  for (int k = 1; k < 128; ++k) line.fetch(0x0000);
  EXPECT_EQ(cart.chrRomBank(7), 0x22) << "the background's set";
  line.fetch(0x2000);  // fetch 128: the first sprite fetch
  EXPECT_EQ(cart.chrRomBank(4), 0x11) << "the sprites' set";
  for (int k = 129; k < 160; ++k) line.fetch(0x1000);
  line.fetch(0x2000);  // fetch 160: the next line's first tiles
  EXPECT_EQ(cart.chrRomBank(7), 0x22);
}

TEST(Mmc5Exact, ExtendedAttributesGiveEachTileItsBankAndPalette) {
  FakeCartridge cart(5, 128, 256, 0, exactFacts());
  cart.ppuRegisters = 0x1800;
  cart.write(0x5104, 2);
  cart.write(0x5C02, 0x80 | 0x07);  // tile 2: palette 2, 4 KB bank 7
  cart.write(0x5104, 1);
  ExactLine line{cart};
  line.start();
  EXPECT_EQ(cart.chrRomBank(0), 7 * 4);
  line.fetch(0x23C0);  // its attribute fetch reads the tile's palette
  ASSERT_NE(cart.nameTablePages[0], nullptr);
  EXPECT_EQ(cart.nameTablePages[0][0x3C0], 0xAA);
  line.fetch(0x0070);  // the pattern fetch: the name tables as they were
  EXPECT_EQ(cart.nameTablePages[0], nullptr);
}

}  // namespace
