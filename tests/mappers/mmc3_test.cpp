// MMC3 over the fake host: bank select and data, PRG and CHR inversion,
// mirroring, work RAM protect, and the scanline counter driven by the line hook.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

void setBank(FakeCartridge& cart, uint8_t select, uint8_t bank) {
  cart.write(0x8000, select);
  cart.write(0x8001, bank);
}

TEST(Mmc3, PrgBanksAndMode) {
  FakeCartridge cart(4, 256, 256);
  setBank(cart, 6, 5);
  setBank(cart, 7, 9);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{5, 9, 30, 31}));
  cart.write(0x8000, 0x40);  // $8000 and $C000 swap
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{30, 9, 5, 31}));
  setBank(cart, 0x46, 40);  // wraps through the 32 banks
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{30, 9, 8, 31}));
}

TEST(Mmc3, ChrBanksAndInversion) {
  FakeCartridge cart(4, 128, 256);
  setBank(cart, 0, 0x11);  // 2 KB: bit 0 ignored
  setBank(cart, 1, 0x20);
  for (uint8_t r = 2; r < 6; ++r) setBank(cart, r, static_cast<uint8_t>(0x40 + r));
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{0x10, 0x11, 0x20, 0x21, 0x42, 0x43, 0x44, 0x45}));
  cart.write(0x8000, 0x80);
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{0x42, 0x43, 0x44, 0x45, 0x10, 0x11, 0x20, 0x21}));
}

TEST(Mmc3, ChrRamBanksWithinEightKilobytes) {
  FakeCartridge cart(4, 128, 0);
  setBank(cart, 2, 9);
  EXPECT_EQ(cart.chrRamPage(4), 1);
  EXPECT_TRUE(cart.chrWritable(4));
}

TEST(Mmc3, Mirroring) {
  FakeCartridge cart(4, 128, 128);
  cart.write(0xA000, 1);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 0, 1, 1}));
  cart.write(0xBFFE, 0);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
}

TEST(Mmc3, FourScreenBoardIgnoresMirroring) {
  FakeCartridge cart(4, 128, 128, 0x08);
  cart.write(0xA000, 1);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Mmc3, WorkRamProtect) {
  FakeCartridge cart(4, 128, 128);
  cart.write(0x6000, 0x11);  // enabled and writable from power-on
  EXPECT_EQ(cart.read(0x6000), 0x11);
  cart.write(0xA001, 0xC0);  // write-protected: reads work, writes are lost
  cart.write(0x6000, 0x22);
  cart.write(0x7FFF, 0x22);
  EXPECT_EQ(cart.read(0x6000), 0x11);
  EXPECT_EQ(cart.read(0x7FFF), 0x00);
  cart.write(0xA001, 0x00);  // disabled: open bus
  EXPECT_EQ(cart.read(0x6000), 0x60);
  cart.write(0x6000, 0x33);
  cart.write(0xA001, 0x80);
  EXPECT_EQ(cart.read(0x6000), 0x11);
  cart.write(0x7FFF, 0x44);
  EXPECT_EQ(cart.read(0x7FFF), 0x44);
}

// MMC6: bit 5 of the bank select switches the work RAM on, $A001 holds read
// and write enables; $F0 (everything enabled) is a write protect on the MMC3.
TEST(Mmc3, Mmc6WorkRamEnables) {
  FakeCartridge cart(4, 128, 128);
  cart.write(0x8000, 0x26);
  cart.write(0xA001, 0xF0);
  cart.write(0x7000, 0x31);
  EXPECT_EQ(cart.read(0x7000), 0x31);
  cart.write(0xA001, 0xA0);  // read only
  cart.write(0x7000, 0x32);
  EXPECT_EQ(cart.read(0x7000), 0x31);
  cart.write(0x8000, 0x06);  // RAM off: open bus
  EXPECT_EQ(cart.read(0x7000), 0x70);
  cart.write(0x8000, 0x20);
  cart.write(0xA001, 0x30);  // the other half's enables count too
  cart.write(0x7000, 0x33);
  EXPECT_EQ(cart.read(0x7000), 0x33);

  const std::vector<uint8_t> state = cart.saveState();
  FakeCartridge fresh(4, 128, 128);
  fresh.loadState(state);
  fresh.write(0xA001, 0xF0);  // still an MMC6: not a write protect
  fresh.write(0x7001, 0x34);
  EXPECT_EQ(fresh.read(0x7001), 0x34);
}

void armIrq(FakeCartridge& cart, uint8_t latch) {
  cart.write(0xC000, latch);
  cart.write(0xC001, 0);
  cart.write(0xE001, 0);
}

// Hook 0 (pre-render) reloads the counter; hook N follows visible line N - 1.
TEST(Mmc3, IrqAfterLatchLines) {
  for (uint8_t latch : {1, 2, 20, 120, 239}) {
    FakeCartridge cart(4, 128, 128);
    armIrq(cart, latch);
    std::vector<int> lines = cart.frameOfHooks();
    ASSERT_FALSE(lines.empty()) << int{latch};
    EXPECT_EQ(lines.front(), latch) << int{latch};
    EXPECT_EQ(lines.size(), 1u) << "stays raised until acknowledged";
  }
}

TEST(Mmc3, AcknowledgedIrqRepeatsEveryLatchPlusOneLines) {
  FakeCartridge cart(4, 128, 128);
  armIrq(cart, 49);
  std::vector<int> lines;
  for (uintptr_t line = 0; line <= 240; ++line) {
    int before = cart.irqCount;
    cart.scanline(line, 0x18);
    if (cart.irqCount != before) {
      lines.push_back(static_cast<int>(line));
      cart.write(0xE000, 0);  // acknowledge, as a handler does
      cart.write(0xE001, 0);
    }
  }
  EXPECT_EQ(lines, (std::vector<int>{49, 99, 149, 199}));
}

// Acknowledged at once each time, latch 0 requests at every clock: the 241
// clocking hooks of an NTSC frame and none of the vertical-blank ones.
TEST(Mmc3, LatchZeroRequestsOnEveryClockingLine) {
  FakeCartridge cart(4, 128, 128);
  armIrq(cart, 0);
  std::vector<uintptr_t> hooks;
  for (uintptr_t line = 0; line <= 240; ++line) hooks.push_back(line);
  for (uintptr_t line = 240; line <= 260; ++line) hooks.push_back(line);
  for (int frame = 0; frame < 2; ++frame) {
    int raised = 0;
    for (uintptr_t line : hooks) {
      int before = cart.irqCount;
      cart.scanline(line, 0x08);
      raised += cart.irqCount - before;
      cart.write(0xE000, 0);
      cart.write(0xE001, 0);
    }
    EXPECT_EQ(raised, 241) << frame;
  }
}

TEST(Mmc3, DisableAcknowledgesAndStopsRequests) {
  FakeCartridge cart(4, 128, 128);
  armIrq(cart, 10);
  cart.write(0xE000, 0);
  EXPECT_TRUE(cart.frameOfHooks().empty());
  cart.write(0xE001, 0);  // the counter kept running: 10, 9 ... reloads after 0
  EXPECT_FALSE(cart.frameOfHooks().empty());
}

TEST(Mmc3, ReloadTakesTheNewLatchAtTheNextClock) {
  FakeCartridge cart(4, 128, 128);
  armIrq(cart, 100);
  for (uintptr_t line = 0; line <= 30; ++line) cart.scanline(line, 0x18);
  cart.write(0xC000, 5);  // a new latch alone waits for the counter to run out
  cart.write(0xC001, 0);  // a reload takes it at the next clock (line 31), IRQ at 36
  std::vector<int> lines;
  for (uintptr_t line = 31; line <= 240; ++line) {
    int before = cart.irqCount;
    cart.scanline(line, 0x18);
    if (cart.irqCount != before) lines.push_back(static_cast<int>(line));
  }
  EXPECT_EQ(lines, (std::vector<int>{36}));
}

TEST(Mmc3, NoClocksWhileRenderingIsOff) {
  FakeCartridge cart(4, 128, 128);
  armIrq(cart, 3);
  EXPECT_TRUE(cart.frameOfHooks(0x00).empty());
  EXPECT_TRUE(cart.frameOfHooks(0x06).empty());  // clipping bits alone do not render
  EXPECT_EQ(cart.frameOfHooks(0x10), (std::vector<int>{3}));
}

// NTSC calls hook 240 twice: after visible line 239 (a clock) and again at
// the start of vertical blank (none). Vertical-blank lines never clock.
TEST(Mmc3, OnlyPreRenderAndVisibleLinesClock) {
  FakeCartridge cart(4, 128, 128);
  armIrq(cart, 240);
  EXPECT_EQ(cart.frameOfHooks(), (std::vector<int>{240}));

  FakeCartridge pal(4, 128, 128);
  armIrq(pal, 241);  // 241 clocks per frame: the request would need the 242nd
  for (uintptr_t line = 0; line <= 311; ++line) pal.scanline(line, 0x18);
  EXPECT_EQ(pal.irqCount, 0);
}

TEST(Mmc3, StateRoundTripKeepsMappingAndCounter) {
  FakeCartridge cart(4, 256, 256);
  setBank(cart, 0xC6, 7);
  setBank(cart, 0xC3, 0x31);
  cart.write(0xA000, 1);
  cart.write(0xA001, 0xC0);
  armIrq(cart, 30);
  for (uintptr_t line = 0; line <= 10; ++line) cart.scanline(line, 0x18);
  const std::vector<uint8_t> state = cart.saveState();
  const std::vector<int> mapping = mappingOf(cart);

  FakeCartridge fresh(4, 256, 256);
  fresh.loadState(state);
  EXPECT_EQ(mappingOf(fresh), mapping);
  fresh.write(0x6000, 0x55);  // still write-protected
  EXPECT_EQ(fresh.read(0x6000), 0);
  std::vector<int> lines;
  for (uintptr_t line = 11; line <= 240; ++line) {
    int before = fresh.irqCount;
    fresh.scanline(line, 0x18);
    if (fresh.irqCount != before) lines.push_back(static_cast<int>(line));
  }
  EXPECT_EQ(lines, (std::vector<int>{30}));
}

}  // namespace

namespace {

TEST(Txsrom, NameTablesFollowBit7OfTheLowPatternPages) {
  FakeCartridge cart(118, 128, 256, 1);
  cart.write(0x8000, 0);
  cart.write(0x8001, 0x80);  // pages 0-1: bank $80-$81, screen 1
  cart.write(0x8000, 1);
  cart.write(0x8001, 0x02);  // pages 2-3: screen 0
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 0, 0}));
  cart.write(0xA000, 0);  // no mirroring register
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 0, 0}));
  cart.write(0x8000, 0x82);  // inverted: R2-R5 give pages 0-3
  cart.write(0x8001, 0x85);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 0, 0, 0}));
}

TEST(Tqrom, Bit6PicksChrRam) {
  FakeCartridge cart(119, 128, 64);
  cart.write(0x8000, 2);
  cart.write(0x8001, 0x43);
  cart.write(0x8000, 3);
  cart.write(0x8001, 0x05);
  EXPECT_EQ(cart.chrRamPage(4), 3);
  EXPECT_TRUE(cart.chrWritable(4));
  EXPECT_EQ(cart.chrRomBank(5), 5);
}

TEST(Namco108, BankRegistersOnlyAndHeaderMirroring) {
  FakeCartridge cart(206, 128, 64, 1);
  cart.write(0x8000, 0x46);  // no PRG mode: R6 at $8000
  cart.write(0x8001, 0x13);  // 4 bits
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{3, 1, 14, 15}));
  cart.write(0x8000, 0x82);  // no inversion
  cart.write(0x8001, 0x7F);  // 6 bits
  EXPECT_EQ(cart.chrRomBank(4), 0x3F);
  cart.write(0xA000, 1);  // no mirroring register
  cart.write(0xC000, 0);  // no IRQ
  cart.write(0xC001, 0);
  cart.write(0xE001, 0);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_TRUE(cart.frameOfHooks().empty());
  cart.write(0x6000, 0x12);  // no work RAM
  EXPECT_EQ(cart.read(0x6000), 0x60);
}

// The MMC3 multicarts: the block register at $6000 moves PRG and CHR, the
// fixed banks being the last two of the block; it takes writes only while
// $A001 enables work RAM without protecting it.
struct BlockCase {
  const char* name;
  int mapper;
  uint8_t block;
  std::vector<int> prg;  // R6 = 1, R7 = 2
  int chr0;              // R0 = 4
};

const BlockCase blockCases[] = {
    {"nesQjFirst", 47, 0, {1, 2, 14, 15}, 4},
    {"nesQjSecond", 47, 1, {17, 18, 30, 31}, 0x84},
    {"palZzSuperMario", 37, 2, {1, 2, 6, 7}, 4},
    {"palZzTetris", 37, 3, {9, 10, 14, 15}, 4},
    {"palZzWorldCup", 37, 4, {17, 18, 30, 31}, 0x84},
};

TEST(Mmc3Multicart, BlockRegisterPlacesTheBanks) {
  for (const BlockCase& c : blockCases) {
    FakeCartridge cart(c.mapper, 256, 256);
    ASSERT_TRUE(cart.created()) << c.name;
    setBank(cart, 6, 1);
    setBank(cart, 7, 2);
    setBank(cart, 0, 4);
    cart.write(0xA001, 0x80);
    cart.write(0x6000, c.block);
    EXPECT_EQ(prgBanks(cart), c.prg) << c.name;
    EXPECT_EQ(cart.chrRomBank(0), c.chr0) << c.name;
    EXPECT_EQ(cart.read(0x6000), 0x60) << c.name << ": no work RAM";
  }
}

TEST(Mmc3Multicart, ProtectedOrDisabledWorkRamKeepsTheBlock) {
  FakeCartridge cart(47, 256, 256);
  cart.write(0xA001, 0xC0);
  cart.write(0x6000, 1);
  cart.write(0xA001, 0x00);
  cart.write(0x7FFF, 1);
  EXPECT_EQ(cart.prgBankAt(0xE000), 15);
  cart.write(0xA001, 0x80);
  cart.write(0x7FFF, 1);
  EXPECT_EQ(cart.prgBankAt(0xE000), 31);
  const std::vector<uint8_t> state = cart.saveState();
  FakeCartridge fresh(47, 256, 256);
  fresh.loadState(state);
  EXPECT_EQ(mappingOf(fresh), mappingOf(cart));
}

TEST(Tengen800037, NameTablesFollowBit7OfTheLowPatternPages) {
  FakeCartridge cart(158, 128, 256, 1);
  setBank(cart, 0, 0x80);  // 2 KB mode: pages 0-1 from R0, screen 1
  setBank(cart, 1, 0x02);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 0, 0}));
  cart.write(0xA000, 0);  // no mirroring register
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 0, 0}));
  setBank(cart, 0x28, 0x81);  // 1 KB mode: R8 gives page 1
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 0, 0}));
  setBank(cart, 0x28, 0x01);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 0, 0, 0}));
}

}  // namespace

// ---- the exact model: A12 on the PPU's bus ----

// The addresses of one rendered line as the PPU puts them on its bus, four
// master ticks a dot: background patterns at $0000, eight sprites' at $1000
// (each after two name-table fetches, which take A12 low for a moment).
void renderLine(FakeCartridge& cart, uint64_t lineStart) {
  const auto at = [&](unsigned dot, uint16_t address) {
    cart.ppuTick = lineStart + dot * 4;
    cart.extension->ppuAddress(address);
  };
  for (unsigned dot = 1; dot <= 256; dot += 8) {
    at(dot, 0x2000);
    at(dot + 2, 0x23C0);
    at(dot + 4, 0x0010);
    at(dot + 6, 0x0018);
  }
  for (unsigned dot = 257; dot <= 320; dot += 8) {
    at(dot, 0x2000);
    at(dot + 2, 0x2000);
    at(dot + 4, 0x1FF0);
    at(dot + 6, 0x1FF8);
  }
  for (unsigned dot = 321; dot <= 336; dot += 8) at(dot, 0x0020);
  at(337, 0x2000);
}

TEST(Mmc3Exact, A12RisesCountOnceALineThroughTheLowTimeFilter) {
  ImageFacts exact{};
  exact.exactTiming = 1;
  FakeCartridge cart(4, 128, 128, 0, exact);
  ASSERT_TRUE(cart.extension && cart.extension->ppuAddress);
  armIrq(cart, 3);
  std::vector<int> irqLines;
  for (int line = 0; line < 8; ++line) {
    renderLine(cart, static_cast<uint64_t>(line) * 341 * 4);
    if (cart.irqLine) {
      irqLines.push_back(line);
      cart.write(0xE000, 0);
      cart.write(0xE001, 0);
    }
  }
  // Reload to 3, then 2, 1, 0: the fourth line's rise requests; then again four later.
  EXPECT_EQ(irqLines, (std::vector<int>{3, 7}));
  EXPECT_EQ(cart.irqCount, 0) << "the exact model takes the line, not raiseIrq";
  // The line hooks do not clock the counter in this model.
  cart.frameOfHooks();
  EXPECT_FALSE(cart.irqLine);
}

TEST(Mmc3Exact, ARiseAfterThreeCpuCyclesLowIsFiltered) {
  ImageFacts exact{};
  exact.exactTiming = 1;
  FakeCartridge cart(4, 128, 128, 0, exact);
  armIrq(cart, 0);  // every counted rise requests
  const auto bus = [&](uint64_t tick, uint16_t address) {
    cart.ppuTick = tick;
    cart.extension->ppuAddress(address);
  };
  bus(0, 0x1000);
  bus(12, 0x0000);
  bus(12 + 36, 0x1000);  // low for three CPU cycles (nine dots): no count
  EXPECT_FALSE(cart.irqLine);
  bus(60, 0x0000);
  bus(60 + 40, 0x1000);  // ten dots
  EXPECT_TRUE(cart.irqLine);
}
