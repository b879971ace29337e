// The bank pointers view: the PRG banks, pattern slot sources and vectors for
// a few boards after their programs switched banks, and before any image.
#include "tools/bank_pointers_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "platform/headless/headless_platform.h"
#include "ppu/ppu_state.h"
#include "tests/tools/viewer_fixture.h"

namespace {

using namespace bankPointers;

constexpr int prgFields[] = {prg8000, prgA000, prgC000, prgE000};
constexpr int patternFields[] = {pattern0000,     pattern0000 + 1, pattern0000 + 2,
                                 pattern0000 + 3, pattern0000 + 4, pattern0000 + 5,
                                 pattern0000 + 6, pattern0000 + 7};
constexpr int vectorFields[] = {nmiVector, resetVector, irqVector};

struct Board {
  const char* name;
  std::vector<uint8_t> (*image)();
  int frames;
  std::array<const char*, 4> prg;
  std::array<const char*, 8> patterns;
};

std::vector<uint8_t> testImage(const char* name) { return readFileBytes(testRom(name)); }

// NROM-128 with CHR RAM only: 16 KB of PRG seen twice.
std::vector<uint8_t> smallImage() {
  return ImageBuilder(1, 0)
      .code(0xC000, {0x4C, 0x00, 0xC0})
      .vectors(0xC123, 0xC000, 0xC456)
      .bytes();
}

const Board boards[] = {
    {"NromWithChrRom",
     [] { return testImage("viewer_scene.nes"); },
     6,
     {"00000000", "00002000", "00004000", "00006000"},
     {"00000000", "00000400", "00000800", "00000C00", "00001000", "00001400", "00001800",
      "00001C00"}},
    {"Nrom16kWithChrRamOnly",
     smallImage,
     2,
     {"00000000", "00002000", "00000000", "00002000"},
     {"Ram 0000", "Ram 0400", "Ram 0800", "Ram 0C00", "Ram 1000", "Ram 1400", "Ram 1800",
      "Ram 1C00"}},
    // Mode 3 with bank 0 at $8000, the last of sixteen 16 KB banks at $C000; 8 KB CHR RAM.
    {"Mmc1",
     [] { return testImage("mapper_mmc1.nes"); },
     40,
     {"00000000", "00002000", "0003C000", "0003E000"},
     {"Ram 0000", "Ram 0400", "Ram 0800", "Ram 0C00", "Ram 1000", "Ram 1400", "Ram 1800",
      "Ram 1C00"}},
    // R6 0, R7 1, the last two 8 KB banks fixed; between frames the NMI has set
    // R0 back to 0 after the split screen's IRQs moved it; R1 9, R2-R5 20-23.
    {"Mmc3",
     [] { return testImage("mapper_mmc3.nes"); },
     40,
     {"00000000", "00002000", "0001C000", "0001E000"},
     {"00000000", "00000400", "00002000", "00002400", "00005000", "00005400", "00005800",
      "00005C00"}},
};

// The three vectors as the image holds them in its last 16 KB of PRG.
std::array<std::string, 3> vectorsOf(const std::vector<uint8_t>& image) {
  const size_t prgEnd = 16 + image[4] * 16384u;
  std::array<std::string, 3> texts;
  for (int i = 0; i < 3; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X",
                  image[prgEnd - 6 + i * 2] | image[prgEnd - 5 + i * 2] << 8);
    texts[i] = text;
  }
  return texts;
}

void PrintTo(const Board& board, std::ostream* out) { *out << board.name; }

class BankPointers : public ViewerTest, public ::testing::WithParamInterface<Board> {};

TEST_P(BankPointers, ShowTheBanksTheBoardMappedAndTheVectors) {
  const Board& board = GetParam();
  const std::vector<uint8_t> image = board.image();
  ASSERT_EQ(loadImageFile("board.nes", image), 0);
  runForFrames(board.frames);
  HeadlessDialog& dialog = open(toolBankPointers);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.text(prgFields[i]), board.prg[i]) << "PRG " << i;
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(dialog.text(patternFields[i]), board.patterns[i]) << "pattern slot " << i;
  const std::array<std::string, 3> vectors = vectorsOf(image);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.text(vectorFields[i]), vectors[i]) << "vector " << i;
}

INSTANTIATE_TEST_SUITE_P(Boards, BankPointers, ::testing::ValuesIn(boards),
                         [](const auto& info) { return std::string(info.param.name); });

class BankPointersWindow : public ViewerTest {};

TEST_F(BankPointersWindow, BeforeAnyImageTheFieldsStayEmpty) {
  HeadlessDialog& dialog = open(toolBankPointers);
  EXPECT_EQ(dialog.caption(), "Pointers");
  dialog.deliver(DialogEvent{DialogEventKind::activated});
  for (int id : prgFields) EXPECT_EQ(dialog.text(id), "");
  for (int id : patternFields) EXPECT_EQ(dialog.text(id), "");
  for (int id : vectorFields) EXPECT_EQ(dialog.text(id), "");
}

// Windows that show no cartridge memory get no made-up ROM offset.
TEST_F(BankPointersWindow, NamesWorkRamAndShowsNoOffsetForOtherMemory) {
  ASSERT_EQ(loadImageFile("small.nes", smallImage()), 0);
  machine.readPages[16] = memoryAreas.workRam + 0x2800;
  machine.readPages[20] = machine.openBusTable;
  ppu.chrPages[3] = machine.dummyPage;
  HeadlessDialog& dialog = open(toolBankPointers);
  EXPECT_EQ(dialog.text(prgFields[0]), "Wram 2800");
  EXPECT_EQ(dialog.text(prgFields[1]), "--------");
  EXPECT_EQ(dialog.text(patternFields[3]), "--------");
  EXPECT_EQ(dialog.text(patternFields[4]), "Ram 1000");
}

}  // namespace
