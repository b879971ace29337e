// A board's memory on the whole machine: an NES 2.0 image whose header asks
// for 32 KB of CHR RAM and 32 KB of battery RAM gets and uses all of both and
// keeps a 32 KB battery file; a board's own memory and state of any size go
// through a state file and come back; flash and EEPROM are battery files.
#include <gtest/gtest.h>

#include <cstdio>

#include "cart/board_extension.h"
#include "cart/image.h"
#include "core/bus.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "state/save_state.h"
#include "tests/cart/cart_fixture.h"
#include "tests/support/eeprom_lines.h"

namespace {

class BoardMemoryTest : public CartTest {
 protected:
  static void ppuWrite(uint16_t address, uint8_t value) {
    busRead(0x2002);
    busWrite(static_cast<uint8_t>(address >> 8), 0x2006);
    busWrite(static_cast<uint8_t>(address), 0x2006);
    busWrite(value, 0x2007);
  }
  // MMC5 (mapper 5), 128 KB of marked PRG, NES 2.0 with the RAM sizes given.
  static ImageBuilder mmc5Image(uint8_t ram, uint8_t chrRam, uint8_t flags6) {
    ImageBuilder image = markedImage(8, 0, 5, flags6);
    image.header[7] = 0x08;
    image.header[10] = ram;
    image.header[11] = chrRam;
    image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
    return image;
  }
};

TEST_F(BoardMemoryTest, ThirtyTwoKilobytesOfChrRamAndOfBatteryRamAreAllUsed) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("big.nes", mmc5Image(0x90, 0x09, 0x02).bytes()), 0);
  EXPECT_TRUE(boxTexts().empty()) << "no cleaning question";
  ASSERT_EQ(memoryAreas.chrRamBytes, 32768u);
  busWrite(2, 0x5102);
  busWrite(1, 0x5103);
  busWrite(0, 0x5101);  // 8 KB CHR banks
  for (uint8_t bank = 0; bank < 4; ++bank) {
    busWrite(bank, 0x5113);
    busWrite(static_cast<uint8_t>(0x10 + bank), 0x6000);
    busWrite(bank, 0x5127);
    ppuWrite(0x0000, static_cast<uint8_t>(0x20 + bank));
  }
  for (int bank = 0; bank < 4; ++bank) {
    EXPECT_EQ(memoryAreas.workRam[bank * 8192], 0x10 + bank) << bank;
    EXPECT_EQ(memoryAreas.chrRam[bank * 8192], 0x20 + bank) << bank;
  }
  hardReset();  // the shutdown saves the battery RAM
  const std::vector<uint8_t> file = readFileBytes(folder + "/save/big.sav");
  ASSERT_EQ(file.size(), 32768u);
  EXPECT_EQ(file[3 * 8192], 0x13);
}

TEST_F(BoardMemoryTest, TheBoardsMemoryAndStateGoThroughAStateFile) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("exram.nes", mmc5Image(0x07, 0x07, 0x00).bytes()), 0);
  const std::vector<BoardBlockInfo> blocks = boardBlocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].name, "mmc5 exram");
  busWrite(2, 0x5104);  // ExRAM as RAM
  busWrite(0x5A, 0x5C10);
  busWrite(3, 0x5100);
  busWrite(0x83, 0x5114);
  const uint8_t shownAt8000 = busRead(0x8000);

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(writeState(file), 0);
  busWrite(0x00, 0x5C10);
  busWrite(0x81, 0x5114);
  ASSERT_NE(busRead(0x8000), shownAt8000);
  std::rewind(file);
  ASSERT_EQ(readState(file), 0);
  std::fclose(file);
  EXPECT_EQ(busRead(0x5C10), 0x5A);
  EXPECT_EQ(busRead(0x8000), shownAt8000);
}

// UNROM 512 (30) from an iNES 1 header: the board's 32 KB of CHR RAM, and
// its flash, which the game programs, kept as the battery file and read
// back at the next power-on.
TEST_F(BoardMemoryTest, Unrom512KeepsItsFlashInTheBatteryFile) {
  ASSERT_EQ(startUp(), 0);
  ImageBuilder image = markedImage(32, 0, 30, 0x02);
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  ASSERT_EQ(loadImageFile("flash.nes", image.bytes()), 0);
  EXPECT_EQ(memoryAreas.chrRamBytes, 32768u);
  const auto flash = [](uint32_t address, uint8_t value) {
    busWrite(static_cast<uint8_t>(address >> 14), 0xC000);
    busWrite(value, static_cast<uint16_t>(0x8000 | (address & 0x3FFF)));
  };
  flash(0x5555, 0xAA);
  flash(0x2AAA, 0x55);
  flash(0x5555, 0xA0);
  flash(0x10000, 0x00);  // PRG byte 64 KB: its 1 KB number, $40, cleared
  EXPECT_EQ(imageInfo.prgRom[0x10000], 0x00);
  hardReset();  // the shutdown saves the flash, the power-on reads it back
  const std::vector<uint8_t> file = readFileBytes(folder + "/save/flash.sav");
  ASSERT_EQ(file.size(), 512u * 1024);
  EXPECT_EQ(file[0x10000], 0x00);
  EXPECT_EQ(file[0x10001], 0x40);
  ASSERT_EQ(loadImageFile("flash.nes", image.bytes()), 0);
  EXPECT_EQ(imageInfo.prgRom[0x10000], 0x00) << "the flash as the game left it";
}

// Bandai's serial EEPROMs on the whole machine: what a game's save routine
// writes through $800D ends in a battery file of the chip's size, and after
// the next power-on the chip reads it back.
struct EepromBoard {
  const char* name;
  uint8_t mapper;
  uint8_t submapper;
  uint8_t nvram;  // header byte 10: the EEPROM's size
  size_t bytes;
  bool addressInFirstByte;  // the 24C01 takes its address with the read/write bit
  const char* block;        // the name of its memory block
};

class EepromFile : public BoardMemoryTest, public ::testing::WithParamInterface<EepromBoard> {
 protected:
  static void writeByte(EepromLines& lines, const EepromBoard& b, uint8_t at, uint8_t value) {
    lines.start();
    if (b.addressInFirstByte) {
      ASSERT_TRUE(lines.send(static_cast<uint8_t>(at << 1)));
    } else {
      ASSERT_TRUE(lines.send(0xA0));
      ASSERT_TRUE(lines.send(at));
    }
    ASSERT_TRUE(lines.send(value));
    lines.stop();
  }
  static uint8_t readByte(EepromLines& lines, const EepromBoard& b, uint8_t at) {
    lines.start();
    if (b.addressInFirstByte) {
      EXPECT_TRUE(lines.send(static_cast<uint8_t>(at << 1 | 1)));
    } else {
      EXPECT_TRUE(lines.send(0xA0));
      EXPECT_TRUE(lines.send(at));
      lines.start();
      EXPECT_TRUE(lines.send(0xA1));
    }
    const uint8_t value = lines.receive();
    lines.stop();
    return value;
  }
};

TEST_P(EepromFile, SavesTheChipAsTheBatteryFileAndReadsItBack) {
  const EepromBoard& b = GetParam();
  ASSERT_EQ(startUp(), 0);
  ImageBuilder image = markedImage(16, 16, b.mapper & 0x0F, 0x02);
  image.header[6] = static_cast<uint8_t>((b.mapper & 0x0F) << 4 | 0x02);
  image.header[7] = static_cast<uint8_t>((b.mapper & 0xF0) | 0x08);
  image.header[8] = static_cast<uint8_t>(b.submapper << 4);
  image.header[10] = b.nvram;
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  std::vector<uint8_t> saved(b.bytes);
  for (size_t i = 0; i < saved.size(); ++i) saved[i] = static_cast<uint8_t>(i * 3);
  writeFile("save/eeprom.sav", saved);
  ASSERT_EQ(loadImageFile("eeprom.nes", image.bytes()), 0);
  EXPECT_TRUE(boxTexts().empty());
  EepromLines lines([](uint16_t address, uint8_t value) { busWrite(value, address); }, busRead);
  const uint8_t last = static_cast<uint8_t>(b.bytes - 1);
  EXPECT_EQ(readByte(lines, b, 0x07), 0x15) << "the chip holds the file";
  writeByte(lines, b, 0x05, 0x5A);
  writeByte(lines, b, last, 0xC3);
  hardReset();  // the shutdown saves the chip, the power-on reads it back
  const std::vector<uint8_t> file = readFileBytes(folder + "/save/eeprom.sav");
  ASSERT_EQ(file.size(), b.bytes);
  EXPECT_EQ(file[0x05], 0x5A);
  EXPECT_EQ(file[0x06], 0x12);
  // The chip is a board memory block of its own, for the companion editor.
  const std::vector<BoardBlockInfo> blocks = boardBlocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].name, std::string(b.block));
  uint32_t bytes = 0;
  const uint8_t* chip = boardBlockData(0, bytes);
  ASSERT_EQ(bytes, b.bytes);
  EXPECT_EQ(chip[0x05], 0x5A);
  EXPECT_EQ(file[last], 0xC3);
  EXPECT_EQ(readByte(lines, b, 0x05), 0x5A);
  EXPECT_EQ(readByte(lines, b, last), 0xC3);
  // Opening another image saves the chip before its block goes.
  writeByte(lines, b, 0x06, 0x99);
  ASSERT_EQ(loadImageFile("other.nes", markedImage(2, 1).bytes()), 0);
  EXPECT_EQ(readFileBytes(folder + "/save/eeprom.sav")[0x06], 0x99);
  EXPECT_TRUE(boardBlocks().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bandai, EepromFile,
    ::testing::Values(EepromBoard{"c02", 16, 5, 0x20, 256, false, "24c02 eeprom"},
                      EepromBoard{"c01", 159, 0, 0x10, 128, true, "24c01 eeprom"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
