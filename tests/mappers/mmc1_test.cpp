// MMC1 over the fake host: the serial port, PRG and CHR modes, 512 KB PRG,
// work RAM enable, and the read-modify-write pair that the chip ignores.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

// Five serial writes of the low five bits of value, as games do it.
void serialWrite(FakeCartridge& cart, uint16_t address, uint8_t value) {
  for (int bit = 0; bit < 5; ++bit) cart.write(address, (value >> bit) & 1);
}

TEST(Mmc1, PowerOnFixesLastBankAtC000) {
  FakeCartridge cart(1, 256, 0);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{0, 1, 30, 31}));
}

struct PrgModeCase {
  uint8_t control;
  uint8_t prg;
  std::vector<int> banks;
};

TEST(Mmc1, PrgModes) {
  const PrgModeCase cases[] = {
      {0x00, 0x05, {8, 9, 10, 11}},    // 32 KB: bit 0 of the bank ignored
      {0x04, 0x03, {4, 5, 6, 7}},      // 32 KB again
      {0x08, 0x05, {0, 1, 10, 11}},    // first bank fixed at $8000
      {0x0C, 0x05, {10, 11, 14, 15}},  // last bank fixed at $C000
  };
  for (const PrgModeCase& c : cases) {
    FakeCartridge cart(1, 128, 0);
    serialWrite(cart, 0x8000, c.control);
    serialWrite(cart, 0xE000, c.prg);
    EXPECT_EQ(prgBanks(cart), c.banks) << int{c.control};
  }
}

TEST(Mmc1, ChrModes) {
  FakeCartridge cart(1, 128, 128);
  serialWrite(cart, 0x8000, 0x0C);  // 8 KB mode: bit 0 of CHR bank 0 ignored
  serialWrite(cart, 0xA000, 0x05);
  serialWrite(cart, 0xC000, 0x09);
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{16, 17, 18, 19, 20, 21, 22, 23}));
  serialWrite(cart, 0x8000, 0x1C);  // 4 KB mode
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{20, 21, 22, 23, 36, 37, 38, 39}));
}

TEST(Mmc1, ChrRamBanksWithinEightKilobytes) {
  FakeCartridge cart(1, 128, 0);
  serialWrite(cart, 0x8000, 0x1C);
  serialWrite(cart, 0xA000, 0x01);
  serialWrite(cart, 0xC000, 0x02);  // wraps to 4 KB bank 0
  EXPECT_EQ(cart.chrRamPage(0), 4);
  EXPECT_EQ(cart.chrRamPage(4), 0);
  EXPECT_TRUE(cart.chrWritable(4));
}

TEST(Mmc1, Mirroring) {
  FakeCartridge cart(1, 128, 0);
  const std::vector<int> expected[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (uint8_t mode = 0; mode < 4; ++mode) {
    serialWrite(cart, 0x9FFF, static_cast<uint8_t>(0x0C | mode));
    EXPECT_EQ(nameTables(cart), expected[mode]) << int{mode};
  }
}

TEST(Mmc1, FifthWriteAddressPicksTheRegister) {
  FakeCartridge cart(1, 128, 0);
  for (int bit = 0; bit < 4; ++bit) cart.write(0x8000, (0x03 >> bit) & 1);
  cart.write(0xE000, 0);  // the fifth write lands on the PRG register
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{6, 7, 14, 15}));
}

TEST(Mmc1, ResetBitClearsShiftRegisterAndSetsMode3) {
  FakeCartridge cart(1, 128, 0);
  serialWrite(cart, 0x8000, 0x08);  // first bank fixed at $8000
  cart.write(0xE000, 1);
  cart.write(0xE000, 1);
  cart.write(0x8000, 0x80);  // the two bits are dropped, mode 3 again
  serialWrite(cart, 0xE000, 0x02);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{4, 5, 14, 15}));
}

TEST(Mmc1, Prg512kUsesChrBit4ForTheUpperHalf) {
  FakeCartridge cart(1, 512, 0);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{0, 1, 30, 31}));
  serialWrite(cart, 0xA000, 0x10);
  serialWrite(cart, 0xE000, 0x02);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{36, 37, 62, 63}));
  EXPECT_EQ(cart.chrRamPage(0), 0);  // bit 4 does not reach the 8 KB CHR RAM
}

TEST(Mmc1, WorkRamEnable) {
  FakeCartridge cart(1, 128, 0);
  cart.write(0x6000, 0x42);
  EXPECT_EQ(cart.read(0x6000), 0x42);
  serialWrite(cart, 0xE000, 0x10);
  EXPECT_EQ(cart.read(0x6000), 0x60);  // open bus
  cart.write(0x6000, 0x99);
  serialWrite(cart, 0xE000, 0x00);
  EXPECT_EQ(cart.read(0x6000), 0x42);
}

// INC $FFFF over a ROM byte of $FF: the CPU writes $FF (a reset) and then
// $00 on the next cycle, which the chip ignores.
TEST(Mmc1, SecondWriteOfReadModifyWriteIgnored) {
  FakeCartridge cart(1, 128, 0);
  cart.prg[128 * 1024 - 1] = 0xFF;  // the byte at $FFFF with the last bank fixed there
  cart.write(0xFFFF, 1);            // a stray bit that the reset must drop
  cart.write(0xFFFF, 0xFF);
  cart.write(0xFFFF, 0x00);
  serialWrite(cart, 0xE000, 0x03);  // five clean bits after the reset
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{6, 7, 14, 15}));
}

TEST(Mmc1, DecAndAslPairsIgnoredToo) {
  for (uint8_t second : {0x7F, 0x00}) {  // DEC $80 gives $7F, ASL $80 gives $00
    FakeCartridge cart(1, 128, 0);
    cart.prg[0x2000] = 0x80;  // $E000 once bank 0 shows at $C000 too
    serialWrite(cart, 0x8000, 0x08);
    cart.write(0xE000, 0x80);
    cart.write(0xE000, second);
    serialWrite(cart, 0xE000, 0x03);
    EXPECT_EQ(prgBanks(cart), (std::vector<int>{6, 7, 14, 15})) << int{second};
  }
}

// Serial code whose bits equal the ROM bytes under the port, or follow from
// them as an INC would, is not a read-modify-write: every write counts.
TEST(Mmc1, SerialWritesOverMatchingRomBytesAllCount) {
  FakeCartridge cart(1, 128, 0);
  ASSERT_EQ(cart.read(0x8000), 0);  // bank 0 is all zeros
  serialWrite(cart, 0x8000, 0x02);  // bits 0, 1, 0, 0, 0: 1 follows 0 as INC would make it
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
  serialWrite(cart, 0x8000, 0x01);  // 32 KB mode, one-screen high
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{0, 1, 2, 3}));
}

// A reset by a plain store, then data bits: the bits count even when the ROM
// byte under the port differs from the reset value.
TEST(Mmc1, ResetByStoreThenDataBits) {
  FakeCartridge cart(1, 128, 0);
  cart.write(0x8000, 0x80);  // the ROM byte there is 0
  serialWrite(cart, 0x8000, 0x00);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Mmc1, StateRoundTripRestoresMapping) {
  FakeCartridge cart(1, 256, 128, 0);
  serialWrite(cart, 0x8000, 0x1A);
  serialWrite(cart, 0xA000, 0x07);
  serialWrite(cart, 0xC000, 0x0B);
  serialWrite(cart, 0xE000, 0x04);
  cart.write(0x8000, 1);  // two bits in the shift register
  cart.write(0x8000, 0);
  const std::vector<uint8_t> state = cart.saveState();
  const std::vector<int> mapping = mappingOf(cart);

  FakeCartridge fresh(1, 256, 128, 0);
  fresh.loadState(state);
  EXPECT_EQ(mappingOf(fresh), mapping);
  // The shift register came along: three more bits finish the pending value.
  for (int bit : {1, 0, 0}) fresh.write(0xE000, static_cast<uint8_t>(bit));
  EXPECT_EQ(prgBanks(fresh), (std::vector<int>{0, 1, 10, 11}));  // bits 1, 0, 1, 0, 0: bank 5
}

}  // namespace

// SNROM (8 KB of CHR RAM, up to 256 KB PRG) takes the work RAM away while
// bit 4 of CHR bank 0 is set; a CHR ROM board does not; the MMC1A (155)
// keeps it whatever $E000 says; SXROM's 32 KB come in banks by CHR bank 0.
TEST(Mmc1, WorkRamSwitchesOfTheBoards) {
  FakeCartridge snrom(1, 256, 0);
  snrom.write(0x6000, 0x42);
  serialWrite(snrom, 0xA000, 0x10);
  EXPECT_EQ(snrom.read(0x6000), 0x60) << "disabled: open bus";
  serialWrite(snrom, 0xA000, 0x00);
  EXPECT_EQ(snrom.read(0x6000), 0x42);

  FakeCartridge withRom(1, 256, 128);
  withRom.write(0x6000, 0x42);
  serialWrite(withRom, 0xA000, 0x10);
  EXPECT_EQ(withRom.read(0x6000), 0x42);

  FakeCartridge mmc1a(155, 256, 0);
  mmc1a.write(0x6000, 0x42);
  serialWrite(mmc1a, 0xE000, 0x10);
  EXPECT_EQ(mmc1a.read(0x6000), 0x42);

  ImageFacts sxrom{};
  sxrom.nes2 = 1;
  sxrom.prgNvramBytes = 32768;
  FakeCartridge big(1, 512, 0, 0x02, sxrom);
  serialWrite(big, 0xA000, 0x0C);  // bank 3
  big.write(0x6000, 0x77);
  EXPECT_EQ(big.workRam[3 * 8192], 0x77);
}

// NES-EVENT (105): locked to the first 32 KB until bit 4 of CHR bank 0 was
// set and cleared; then 32 KB banks of the first 128 KB, or with bit 3 the
// MMC1's banks in the second; the timer requests after 2^29 cycles with bit
// 4 clear and stands at 0 while it is set.
TEST(NesEvent, UnlockingBanksAndTheTimer) {
  FakeCartridge cart(105, 256, 0);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{0, 1, 2, 3}));
  serialWrite(cart, 0xA000, 0x04);  // bank 2 asked for, but locked
  EXPECT_EQ(prgBanks(cart)[0], 0);
  serialWrite(cart, 0xA000, 0x10);  // bit 4 set: the timer held
  serialWrite(cart, 0xA000, 0x04);  // and cleared: unlocked
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{8, 9, 10, 11}));
  serialWrite(cart, 0xA000, 0x08);  // the second chip, MMC1 mode 3
  serialWrite(cart, 0xE000, 0x02);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{20, 21, 30, 31}));
  ASSERT_TRUE(cart.extension && cart.extension->cpuClock);
  EXPECT_EQ(cart.clock(0x1FFFFFFF), -1);
  EXPECT_EQ(cart.clock(10), 1);
  serialWrite(cart, 0xA000, 0x18);  // bit 4: the timer back to 0, no request
  EXPECT_FALSE(cart.irqLine);
}

// Oeka Kids (96): bits 8-9 of the name-table fetch choose the 4 KB at $0000.
TEST(OekaKids, NameTableFetchesChooseThePatternBank) {
  FakeCartridge cart(96, 128, 0);
  // The ROM's byte under a write takes part in it: $E000 holds its 8 KB bank's number.
  cart.write(0xE000, 0x01);  // 3 under it: bank 1
  cart.write(0xE000, 0x05);  // 7 under it: bank 1, the second CHR RAM half
  EXPECT_EQ(prgBanks(cart)[0], 4);
  EXPECT_EQ(cart.chrRamPage(4), 16 + 12);
  cart.fetch(0, 1, 0x2C5);  // a tile of the third quarter
  EXPECT_EQ(cart.chrRamPage(0), 16 + 8);
  cart.fetch(0, 1, 0x3C5);  // an attribute position: not a tile
  EXPECT_EQ(cart.chrRamPage(0), 16 + 8);
}
