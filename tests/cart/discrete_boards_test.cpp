// The boards without a mapper chip (NROM, UxROM, CNROM, AxROM) as the CPU and
// the PPU see them through the host functions, after bank writes.
#include "cart/image.h"
#include "core/memory_areas.h"
#include "ppu/ppu_state.h"
#include "tests/cart/cart_fixture.h"

namespace {

// Checks compare page pointers, not just the bytes behind them, because different pages can hold
// equal bytes.
class DiscreteBoards : public CartTest {
 protected:
  // Which 1 KB page of PRG ROM the CPU sees at an address (see markedImage).
  static int prgKilobyteAt(uint16_t address) { return cpuSees(address); }
  // Each argument is the 1 KB screen shown in one quadrant: top left, top right, bottom left,
  // bottom right. Vertical mirroring is therefore 0, 1, 0, 1 and horizontal 0, 0, 1, 1.
  static void expectNameTables(int a, int b, int c, int d) {
    const int screens[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ppu.nameTablePages[i], memoryAreas.nameTables + screens[i] * 1024) << i;
  }
  static void expectChrRomBank8k(int bank) {
    for (int page = 0; page < 8; ++page) {
      EXPECT_EQ(ppu.chrPages[page], imageInfo.chrRom + bank * 8192 + page * 1024) << page;
      // ROM pages send their writes to the dummy page, so a PPU write cannot change the image.
      EXPECT_EQ(ppu.chrWritePages[page], machine.dummyPage) << page;
    }
  }
  static void expectChrRamOneToOne() {
    for (int page = 0; page < 8; ++page) {
      EXPECT_EQ(ppu.chrPages[page], memoryAreas.chrRam + page * 1024) << page;
      // RAM pages use one pointer for reading and writing, so a written byte can be read back.
      EXPECT_EQ(ppu.chrWritePages[page], ppu.chrPages[page]) << page;
    }
  }
};

TEST_F(DiscreteBoards, Nrom256ShowsBothBanksWorkRamAndHeaderMirroring) {
  ASSERT_EQ(loadAndBoot("nrom256.nes", markedImage(2, 1, 0, 0x01).bytes()), 0);
  EXPECT_EQ(prgKilobyteAt(0x8000), 0);
  EXPECT_EQ(prgKilobyteAt(0xBFFF), 15);
  EXPECT_EQ(prgKilobyteAt(0xC000), 16);
  EXPECT_EQ(prgKilobyteAt(0xFFFF), 31);
  // Windows are 2 KB each, so 16 to 31 cover $8000-$FFFF, 12 is $6000 and 15 is $7800, which lies
  // 6144 bytes into the work RAM.
  for (int window = 16; window < 32; ++window)
    EXPECT_EQ(machine.writePages[window], machine.dummyPage) << window;
  EXPECT_EQ(machine.readPages[12], memoryAreas.workRam);
  EXPECT_EQ(machine.writePages[15], memoryAreas.workRam + 6144);
  expectChrRomBank8k(0);
  expectNameTables(0, 1, 0, 1);
}

TEST_F(DiscreteBoards, Nrom128ShowsItsBankTwiceWithHorizontalMirroring) {
  // With no CHR bank in the header the board gets CHR RAM.
  ASSERT_EQ(loadAndBoot("nrom128.nes", markedImage(1, 0, 0, 0x00).bytes()), 0);
  for (uint16_t address : {0x8000, 0x9234, 0xBFFF})
    EXPECT_EQ(prgKilobyteAt(address), prgKilobyteAt(static_cast<uint16_t>(address + 0x4000)));
  EXPECT_EQ(prgKilobyteAt(0xFFFF), 15);
  expectChrRamOneToOne();
  expectNameTables(0, 0, 1, 1);
}

TEST_F(DiscreteBoards, FourScreenHeaderWinsOverTheMirroringBit) {
  // 0x09 sets the four-screen bit (8) together with the vertical mirroring bit (1).
  ASSERT_EQ(loadAndBoot("four.nes", markedImage(2, 1, 0, 0x09).bytes()), 0);
  expectNameTables(0, 1, 2, 3);
}

TEST_F(DiscreteBoards, UxromSwitchesTheLowBankAndKeepsTheLastFixed) {
  ASSERT_EQ(loadAndBoot("uxrom.nes", markedImage(8, 0, 2, 0x01).bytes()), 0);
  EXPECT_EQ(prgKilobyteAt(0x8000), 0);
  // The last of eight banks is number 7 and starts at 112 KB, so its tags run from 112 to 127.
  EXPECT_EQ(prgKilobyteAt(0xC000), 7 * 16);
  EXPECT_EQ(prgKilobyteAt(0xFFFF), 7 * 16 + 15);
  expectNameTables(0, 1, 0, 1);
  expectChrRamOneToOne();

  cartridgeWrite(3, 0x8000);
  EXPECT_EQ(prgKilobyteAt(0x8000), 3 * 16);
  EXPECT_EQ(prgKilobyteAt(0xBFFF), 3 * 16 + 15);
  EXPECT_EQ(prgKilobyteAt(0xC000), 7 * 16);

  cartridgeWrite(6, 0xFFFF);  // any address of $8000-$FFFF
  EXPECT_EQ(prgKilobyteAt(0x8000), 6 * 16);

  cartridgeWrite(9, 0xC000);  // past the eight banks: wraps to bank 1
  EXPECT_EQ(prgKilobyteAt(0x8000), 16);
  EXPECT_EQ(prgKilobyteAt(0xC000), 7 * 16);
  // The write of 3 to $8000 came while bank 0 was mapped there, so a leak into ROM would have left
  // 3 in this byte.
  EXPECT_EQ(imageInfo.prgRom[0], 0) << "ROM is not written";
}

TEST_F(DiscreteBoards, CnromSwitchesCharacterBanks) {
  ASSERT_EQ(loadAndBoot("cnrom.nes", markedImage(2, 4, 3, 0x00).bytes()), 0);
  EXPECT_EQ(prgKilobyteAt(0x8000), 0);
  EXPECT_EQ(prgKilobyteAt(0xFFFF), 31);
  expectChrRomBank8k(0);
  expectNameTables(0, 0, 1, 1);

  cartridgeWrite(2, 0x8000);
  expectChrRomBank8k(2);
  EXPECT_EQ(ppu.chrPages[0][0], 0x80 | 16);
  cartridgeWrite(3, 0xABCD);
  expectChrRomBank8k(3);
  // Bank 5 starts at page 40, and 40 & 31 is page 8, the start of bank 1.
  cartridgeWrite(5, 0x8000);  // wraps through the CHR mask to bank 1
  expectChrRomBank8k(1);
  EXPECT_EQ(prgKilobyteAt(0x8000), 0) << "PRG does not move";
}

TEST_F(DiscreteBoards, CnromWithOneBankOfPrgShowsItTwice) {
  ASSERT_EQ(loadAndBoot("cnrom128.nes", markedImage(1, 2, 3, 0x01).bytes()), 0);
  EXPECT_EQ(prgKilobyteAt(0x8000), 0);
  EXPECT_EQ(prgKilobyteAt(0xC000), 0);
  EXPECT_EQ(prgKilobyteAt(0xFFFF), 15);
  // With a single PRG bank shown twice, the register still moves just the CHR pages.
  cartridgeWrite(1, 0x8000);
  expectChrRomBank8k(1);
}

TEST_F(DiscreteBoards, AxromSwitches32kAndItsSingleScreen) {
  // The header asks for vertical mirroring, but this board chooses one screen for all four
  // quadrants, starting with the first.
  ASSERT_EQ(loadAndBoot("axrom.nes", markedImage(8, 0, 7, 0x01).bytes()), 0);
  EXPECT_EQ(prgKilobyteAt(0x8000), 0);
  EXPECT_EQ(prgKilobyteAt(0xFFFF), 31);
  expectNameTables(0, 0, 0, 0);
  expectChrRamOneToOne();

  // Bank 2 of 32 KB begins at 64 KB, so the tags run from 64 to 95.
  cartridgeWrite(0x02, 0x8000);
  EXPECT_EQ(prgKilobyteAt(0x8000), 64);
  EXPECT_EQ(prgKilobyteAt(0xFFFF), 95);
  expectNameTables(0, 0, 0, 0);

  // The low bits of 0x13 select bank 3, at 96 KB, and bit 4 selects the second screen.
  cartridgeWrite(0x13, 0xF000);
  EXPECT_EQ(prgKilobyteAt(0x8000), 96);
  expectNameTables(1, 1, 1, 1);

  // Bit 4 of 0x0D is clear, so the same write also returns to the first screen.
  cartridgeWrite(0x0D, 0x8000);  // bank 13 of four wraps to bank 1
  EXPECT_EQ(prgKilobyteAt(0x8000), 32);
  expectNameTables(0, 0, 0, 0);
}

}  // namespace
