// The Tile Launch window: the range it offers for CHR ROM and CHR RAM images,
// the descriptor fields and palette it writes into their blocks, and its
// messages for fields it cannot use.
#include "tools/tile_launch.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/memory_blocks.h"
#include "platform/command_ids.h"
#include "ppu/ppu_state.h"
#include "tests/support/machine_fixture.h"

namespace {

// Reads a little-endian number from its highest byte down, for at most four bytes. The bytes 05 10
// 00 00 give 0, 0, 0x10 and then 0x1005, which is 4101.
uint32_t little(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// One CHR bank is 8 K, so two banks make 16 K of CHR ROM. With no bank the cartridge has CHR RAM,
// which has a block of its own and is 16 K here.
struct Pattern {
  const char* name;
  int chrBanks;
  int blockIndex;
  const char* memoryName;
  int kilobytes;
};

// Lets GoogleTest print a failing parameter by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Pattern& p) { return out << p.name; }

const Pattern chrRom{"ChrRom", 2, blockChrRom, "chrrom", 16};
const Pattern chrRam{"ChrRam", 0, blockChrRam, "chrram", 16};
const Pattern smallChrRom{"SmallChrRom", 1, blockChrRom, "chrrom", 8};

class TileLaunchTest : public MachineTest, public ::testing::WithParamInterface<Pattern> {
 protected:
  void SetUp() override {
    // The application has to be started before an image can be loaded, and the image must be
    // loaded before block() has pattern data to fill.
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ImageBuilder image(1, GetParam().chrBanks);
    // The program is a single JMP $C000, and all three vectors lead to it, so the machine just
    // loops there.
    image.vectors(0xC000, 0xC000, 0xC000).code(0xC000, {0x4C, 0x00, 0xC0});
    ASSERT_EQ(loadImageFile("tiles.nes", image.bytes()), 0);
    // Each K of the pattern data holds its own number.
    for (int i = 0; i < GetParam().kilobytes * 1024; ++i)
      block()[155 + i] = static_cast<uint8_t>(i / 1024);
    // 0x20 to 0x3F: no entry is zero, so a copied palette cannot be mistaken for the empty room
    // behind the data.
    for (int i = 0; i < 32; ++i) ppu.paletteRam[i] = static_cast<uint8_t>(0x20 + i);
    window = host.dialogByNumber(126);
    ASSERT_NE(window, nullptr);
    runCommand(cmdEditCharacter);
  }

  // Both fields are replaced before button 1 confirms them, so nothing typed by an earlier launch
  // remains.
  void launch(const std::string& first, const std::string& last) {
    window->typeText(tileStartEdit, first);
    window->typeText(tileLastEdit, last);
    window->click(1);
  }
  // As the tests read the block: tile count in two bytes at 144, offset of the first tile in four
  // at 146, palette mode at 150, data size in four at 151, pattern data from 155. The offset
  // counts from byte 150, so the first tile of the data has offset 5.
  uint8_t* block() const { return blockDirectory.view(GetParam().blockIndex); }

  HeadlessDialog* window = nullptr;
};

TEST_P(TileLaunchTest, OffersTheWholePatternMemory) {
  const Pattern& p = GetParam();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->caption(), "Chr size is " + std::to_string(p.kilobytes) + " K");
  EXPECT_EQ(window->text(tileStartEdit), "0");
  // The last K is inclusive and counted from 0, so 16 K of memory offers 0 to 15.
  EXPECT_EQ(window->text(tileLastEdit), std::to_string(p.kilobytes - 1));
  EXPECT_TRUE(window->checked(tilePaletteCheck));
}

TEST_P(TileLaunchTest, WritesTheRangeAndPaletteAndOpensTheBlock) {
  const Pattern& p = GetParam();
  // Four K, both ends included, are 4 * 64 = 256 tiles. The offset is 5 + 4 * 1024 = 4101, which
  // from byte 150 leads to byte 4251, where the filling put a 4. K 7 is also the last one of the 8
  // K image.
  launch("4", "7");
  const uint8_t* view = block();
  EXPECT_EQ(little(view + 144, 2), 256u) << "64 tiles a K";
  EXPECT_EQ(view[150 + little(view + 146, 4)], 4) << "the first tile is CHR byte 4096";
  EXPECT_EQ(little(view + 146, 4), 5u + 4096u);
  EXPECT_EQ(view[150], 2) << "palette mode";
  EXPECT_EQ(little(view + 151, 4), p.kilobytes * 1024u) << "data size unchanged";
  // The palette goes behind the whole pattern data and not behind the chosen range: at byte 16539
  // for 16 K and 8347 for 8 K.
  const uint8_t* palette = view + 155 + p.kilobytes * 1024;
  EXPECT_EQ(std::memcmp(palette, ppu.paletteRam, 32), 0);
  EXPECT_FALSE(window->isVisible());
  ASSERT_EQ(host.startedPrograms.size(), 1u);
  EXPECT_EQ(host.startedPrograms[0].second, memoryBlocks[p.blockIndex].name);
}

TEST_P(TileLaunchTest, WithoutThePaletteLeavesTheRoomBehindTheData) {
  const Pattern& p = GetParam();
  // The box starts checked, so one click turns the palette off.
  window->click(tilePaletteCheck);
  launch("0", std::to_string(p.kilobytes - 1));
  const uint8_t* view = block();
  EXPECT_EQ(little(view + 144, 2), p.kilobytes * 64u);
  EXPECT_EQ(little(view + 146, 4), 5u);
  EXPECT_EQ(view[150], 0);
  const uint8_t* behind = view + 155 + p.kilobytes * 1024;
  EXPECT_EQ(std::vector<uint8_t>(behind, behind + 32), std::vector<uint8_t>(32, 0));
}

struct Refusal {
  const char* first;
  const char* last;
  const char* message;  // %s: chrrom or chrram
};

TEST_P(TileLaunchTest, RefusesFieldsItCannotUseAndStaysOpen) {
  const Pattern& p = GetParam();
  const std::string size = std::to_string(p.kilobytes);
  const std::string name = p.memoryName;
  const std::vector<Refusal> refusals = {
      {"", "3", "Set the starting K"},
      {"abc", "3", "Set the starting K"},
      {"0", "", "Set the ending K"},
      {"0", "x1", "Set the ending K"},
  };
  // The boxes are cleared before each launch, so a count of one belongs to this pair alone and
  // also shows that checking stops at the first bad field.
  for (const Refusal& r : refusals) {
    host.clearBoxes();
    launch(r.first, r.last);
    ASSERT_EQ(host.boxes().size(), 1u) << r.first << "," << r.last;
    EXPECT_EQ(host.boxes()[0].text, r.message);
  }
  // Negative numbers and one too long for 32 bits count as too large, not as missing. {size, "0"}
  // also ends below its start and {"0", "-1"} does too, yet both get the size message: the range
  // is checked before the order.
  const std::vector<std::pair<std::string, std::string>> tooLarge = {
      {size, "0"}, {"-1", "0"}, {"99999999999", "0"}, {"0", size}, {"0", "-1"}};
  for (const auto& [first, last] : tooLarge) {
    host.clearBoxes();
    launch(first, last);
    ASSERT_EQ(host.boxes().size(), 1u) << first << "," << last;
    EXPECT_EQ(host.boxes()[0].text,
              (first == "0" ? "Lask size is greater then " : "Starting size is greater then ") +
                  name + " size");
  }
  host.clearBoxes();
  // Both numbers are valid even for 8 K, so only their order is left to refuse.
  launch("5", "4");
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, "The ending K must not be below the starting K");
  EXPECT_EQ(host.boxes()[0].owner, window->handle());
  EXPECT_EQ(host.boxes()[0].caption, "Orvandine");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(host.startedPrograms.empty());
  // One look at the tile count covers every refusal above, since no launch in this test succeeds.
  EXPECT_EQ(little(block() + 144, 2), 0u) << "nothing written";
}

TEST_P(TileLaunchTest, CancelAndCloseHide) {
  window->click(2);
  EXPECT_FALSE(window->isVisible());
  // The command shows the same window again, so closing it is tested from the visible state.
  runCommand(cmdEditCharacter);
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(host.startedPrograms.empty());
}

INSTANTIATE_TEST_SUITE_P(Images, TileLaunchTest, ::testing::Values(chrRom, chrRam, smallChrRom),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
