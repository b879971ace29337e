// NES 2.0 headers: the fields they add, what loading makes of them (memory
// sizes, TV system, consoles that cannot run), and writing them back.
#include "cart/nes2_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cart/image.h"
#include "core/bus.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "core/tv_system.h"
#include "tests/cart/cart_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An NES 2.0 header: bytes 8-15 as given, byte 7's format bits set.
ImageBuilder nes2Image(int prgBanks, int chrBanks, int mapper, std::vector<uint8_t> bytes8to15,
                       uint8_t flags6 = 0, uint8_t console = 0) {
  ImageBuilder image(prgBanks, chrBanks, mapper & 0xFF, flags6);
  image.header[7] = static_cast<uint8_t>((mapper & 0xF0) | 0x08 | console);
  for (size_t i = 0; i < bytes8to15.size(); ++i) image.header[8 + i] = bytes8to15[i];
  image.header[8] = static_cast<uint8_t>(image.header[8] | ((mapper >> 8) & 0x0F));
  return image;
}

struct FieldCase {
  const char* name;
  std::vector<uint8_t> header;  // bytes 4-15
  Nes2Fields expected;
};

Nes2Fields fields(uint16_t mapperHigh, uint8_t submapper, uint32_t prg, uint32_t chr,
                  uint32_t prgRam, uint32_t prgNvram, uint32_t chrRam, uint32_t chrNvram,
                  uint8_t timing, uint8_t console, uint8_t misc, uint8_t device) {
  Nes2Fields f;
  f.present = true;
  f.mapperHigh = mapperHigh;
  f.submapper = submapper;
  f.prgRomBytes = prg;
  f.chrRomBytes = chr;
  f.prgRamBytes = prgRam;
  f.prgNvramBytes = prgNvram;
  f.chrRamBytes = chrRam;
  f.chrNvramBytes = chrNvram;
  f.timing = timing;
  f.consoleType = console;
  f.miscRoms = misc;
  f.expansionDevice = device;
  return f;
}

const FieldCase fieldCases[] = {
    // 12-bit bank counts with byte 9's nibbles, RAM sizes as 64 << n.
    {"sizes",
     {0x02, 0x01, 0x00, 0x08, 0x00, 0x00, 0x07, 0x09, 0, 0, 0, 0},
     fields(0, 0, 2 * 16384, 8192, 8192, 0, 32768, 0, 0, 0, 0, 0)},
    {"largeCounts",
     {0x00, 0x80, 0x00, 0x08, 0x00, 0x21, 0x00, 0x00, 0, 0, 0, 0},
     fields(0, 0, 0x100 * 16384, 0x280 * 8192, 0, 0, 0, 0, 0, 0, 0, 0)},
    // Mapper bits 8-11 and the submapper in byte 8; battery RAM in the high nibble.
    {"mapperAndSubmapper",
     {0x08, 0x00, 0x00, 0x08, 0x3A, 0x00, 0x90, 0x07, 1, 0, 2, 0x21},
     fields(0xA, 3, 8 * 16384, 0, 0, 32768, 8192, 0, 1, 0, 2, 0x21)},
    // The exponent-multiplier form: 2^E * (2M + 1) bytes.
    {"exponentSizes",
     {0x3D, 0x34, 0x00, 0x08, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0, 0},
     fields(0, 0, (1u << 15) * 3, (1u << 13) * 1, 0, 0, 0, 0, 0, 0, 0, 0)},
    {"vsSystem",
     {0x02, 0x01, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0},
     fields(0, 0, 2 * 16384, 8192, 0, 0, 0, 0, 0, 1, 0, 0)},
    // Type 3: byte 13 names the console.
    {"extendedConsole",
     {0x02, 0x01, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 3, 0x02, 0, 0},
     fields(0, 0, 2 * 16384, 8192, 0, 0, 0, 0, 3, 2, 0, 0)},
};

class Nes2Fields_ : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Nes2Fields_, ReadsEveryField) {
  const FieldCase& c = GetParam();
  uint8_t header[16] = {'N', 'E', 'S', 0x1A};
  std::memcpy(header + 4, c.header.data(), 12);
  ASSERT_TRUE(isNes2Header(header));
  const Nes2Fields f = readNes2Fields(header);
  const Nes2Fields& e = c.expected;
  EXPECT_EQ(f.mapperHigh, e.mapperHigh);
  EXPECT_EQ(f.submapper, e.submapper);
  EXPECT_EQ(f.prgRomBytes, e.prgRomBytes);
  EXPECT_EQ(f.chrRomBytes, e.chrRomBytes);
  EXPECT_EQ(f.prgRamBytes, e.prgRamBytes);
  EXPECT_EQ(f.prgNvramBytes, e.prgNvramBytes);
  EXPECT_EQ(f.chrRamBytes, e.chrRamBytes);
  EXPECT_EQ(f.chrNvramBytes, e.chrNvramBytes);
  EXPECT_EQ(f.timing, e.timing);
  EXPECT_EQ(f.consoleType, e.consoleType);
  EXPECT_EQ(f.miscRoms, e.miscRoms);
  EXPECT_EQ(f.expansionDevice, e.expansionDevice);
}

INSTANTIATE_TEST_SUITE_P(Headers, Nes2Fields_, ::testing::ValuesIn(fieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Nes2Detection, OnlyByteSevenBitsTwoAndThreeAtTenMakeNes2) {
  uint8_t header[16] = {'N', 'E', 'S', 0x1A, 2, 1};
  for (uint8_t bits : {0x00, 0x04, 0x0C}) {
    header[7] = bits;
    EXPECT_FALSE(isNes2Header(header)) << int{bits};
    EXPECT_FALSE(readNes2Fields(header).present);
  }
  header[7] = 0x08;
  EXPECT_TRUE(isNes2Header(header));
}

class Nes2Loading : public CartTest {};

TEST_F(Nes2Loading, FieldsOfAnNes2HeaderAreNoJunkAndTheMapperHasTwelveBits) {
  // Mapper 0x104 is unknown: the image is refused naming mapper and submapper.
  ImageBuilder image = nes2Image(2, 1, 0x104, {0x50, 0, 0x07, 0, 0, 0, 0, 0});
  loadImageFile("big.nes", image.bytes());
  EXPECT_EQ(imageInfo.mapperNumber, 0x104);
  EXPECT_EQ(imageInfo.nes2.submapper, 5);
  EXPECT_EQ(boxTexts(),
            (std::vector<std::string>{
                "Mapper 260 submapper 5 is not supported, so this image cannot be run"}));
  EXPECT_FALSE(machine.imageLoaded);
}

TEST_F(Nes2Loading, AnIneS1HeaderWithTheSameBytesIsStillAskedAbout) {
  ImageBuilder image(2, 1, 0);
  image.header[10] = 0x07;
  loadImageFile("old.nes", image.bytes());
  ASSERT_FALSE(boxTexts().empty());
  EXPECT_EQ(boxTexts()[0],
            "Junk in the header (byte 8-F are not zeros), do you want to clean the header?");
}

// 32 KB of CHR RAM and 32 KB of battery RAM: the blocks are made that large,
// the work RAM's block declares it, and the battery file holds all of it.
TEST_F(Nes2Loading, LargeChrRamAndBatteryRamMakeLargeBlocksAndFile) {
  ImageBuilder image = nes2Image(2, 0, 0, {0, 0, 0x90, 0x09, 0, 0, 0, 0}, 0x02);
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  ASSERT_EQ(loadImageFile("large.nes", image.bytes()), 0);
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(memoryAreas.chrRamBytes, 32768u);
  EXPECT_EQ(blockDirectory.mappingHandles[blockChrRam].size, 32768u + 256);
  const uint8_t* declared = memoryBlocks[blockWram].data - 8;
  EXPECT_EQ(declared[0] | declared[1] << 8 | declared[2] << 16, 32768);
  EXPECT_EQ(imageInfo.sramSize, 32768u);
  memoryAreas.workRam[32767] = 0x5A;
  hardReset();  // the shutdown saves
  const Bytes file = readFileBytes(folder + "/save/large.sav");
  ASSERT_EQ(file.size(), 32768u);
  EXPECT_EQ(file[32767], 0x5A);

  // An iNES 1 image afterwards gets the start-up sizes back.
  ASSERT_EQ(loadImageFile("small.nes", ImageBuilder(2, 0).bytes()), 0);
  EXPECT_EQ(memoryAreas.chrRamBytes, chrRamSize);
  EXPECT_EQ(declared[0] | declared[1] << 8, 8192);
}

// The smallest battery RAM a header can declare for a board that has it
// (MMC1, 2 KB): the battery file keeps the header's size, what the game wrote
// in those 2 KB included.
TEST_F(Nes2Loading, SmallBatteryRamKeepsItsFileAtTheHeadersSize) {
  ImageBuilder image = nes2Image(2, 1, 1, {0, 0, 0x50, 0, 0, 0, 0, 0}, 0x02);
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  ASSERT_EQ(loadImageFile("small.nes", image.bytes()), 0);
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(imageInfo.sramSize, 2048u);
  busWrite(0x5A, 0x6000);
  busWrite(0xA5, 0x67FF);
  hardReset();
  const Bytes file = readFileBytes(folder + "/save/small.sav");
  ASSERT_EQ(file.size(), 2048u);
  EXPECT_EQ(file[0], 0x5A);
  EXPECT_EQ(file[2047], 0xA5);
}

TEST_F(Nes2Loading, TimingByteChoosesTheTvSystemOverTheFileName) {
  selectMode(tvNtsc);
  ASSERT_EQ(loadImageFile("Game (U).nes", nes2Image(2, 1, 0, {0, 0, 0, 0, 1}).bytes()), 0);
  EXPECT_EQ(tvSystem(), tvPal);
  ASSERT_EQ(loadImageFile("Game (E).nes", nes2Image(2, 1, 0, {0, 0, 0, 0, 0}).bytes()), 0);
  EXPECT_EQ(tvSystem(), tvNtsc);
  // Made for every region: the file name decides.
  ASSERT_EQ(loadImageFile("Game (E).nes", nes2Image(2, 1, 0, {0, 0, 0, 0, 2}).bytes()), 0);
  EXPECT_EQ(tvSystem(), tvPal);
  ASSERT_EQ(loadImageFile("Game (Dendy).nes", nes2Image(2, 1, 0, {0, 0, 0, 0, 3}).bytes()), 0);
  EXPECT_EQ(tvSystem(), tvPal);
}

TEST_F(Nes2Loading, ArcadeConsolesAreRefusedByName) {
  loadImageFile("vs.nes", nes2Image(2, 1, 0, {}, 0, 1).bytes());
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"This image is made for the Vs. System "
                                                  "arcade board, which cannot be run here"}));
  EXPECT_FALSE(machine.imageLoaded);
  host.clearBoxes();
  loadImageFile("pc10.nes", nes2Image(2, 1, 0, {0, 0, 0, 0, 0, 2}, 0, 3).bytes());
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"This image is made for the PlayChoice-10 "
                                                  "arcade board, which cannot be run here"}));
  EXPECT_FALSE(machine.imageLoaded);
}

TEST_F(Nes2Loading, MiscellaneousRomsAreNoGarbageAndShortFilesAreRefused) {
  ImageBuilder withMisc = nes2Image(2, 1, 0, {0, 0, 0, 0, 0, 0, 1});
  withMisc.extra.assign(300, 0x11);
  EXPECT_EQ(loadImageFile("misc.nes", withMisc.bytes()), 0);
  EXPECT_TRUE(boxTexts().empty());

  // A header that declares far more than the file holds is refused at once.
  ImageBuilder huge = nes2Image(2, 1, 0, {0, 0x0F, 0, 0});
  huge.header[4] = 0xFC;  // 2^63 bytes of PRG ROM
  EXPECT_NE(loadImageFile("huge.nes", huge.bytes()), 0);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Missing Data"}));
}

TEST_F(Nes2Loading, SaveRomKeepsTheNes2Fields) {
  ImageBuilder image = nes2Image(2, 1, 0x1FF, {0x30, 0, 0x07, 0x70, 1, 0, 0, 0x05});
  image.header[8] = 0x31;  // submapper 3, mapper bits 8-11 = 1
  image.header[7] = 0xF8;
  image.header[6] = 0xF1;
  const Bytes bytes = image.bytes();
  writeFile("keep.nes", bytes);
  loadImageFile("keep.nes", bytes);  // mapper 511 is refused, but the image is placed
  EXPECT_EQ(imageInfo.mapperNumber, 0x1FF);
  saveImage();
  const Bytes written = readFileBytes(folder + "/keep.nes");
  ASSERT_EQ(written.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 16, written.begin()));
}

}  // namespace
