// The viewers' pictures drawn into memory the caller hands over: never a
// byte outside it, nothing without a colour table, unmapped pages skipped.
#include "ppu/ppu_pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ppu/colour_table.h"
#include "ppu/ppu_state.h"

namespace {

// Runs the three picture functions on plain memory filled with a marker, so that a byte left alone
// can be told from a drawn one. The fixture points the global PPU state at its own buffers and
// builds the 32-bit colour table. A parameterised suite repeats the size and missing-table checks
// for each picture, and a last test unmaps two pages. Pixels take four bytes, hence pitches of
// width times 4.
constexpr uint8_t untouched = 0xA5;

class PpuPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ppu = PpuState{};
    for (int slot = 0; slot < 8; ++slot) ppu.chrPages[slot] = pattern.data() + slot * 1024;
    for (int n = 0; n < 4; ++n) ppu.nameTablePages[n] = screens.data() + n * 1024;
    buildColourTable32();
  }
  void TearDown() override {
    discardColourTable();
    // The global state still points into the fixture's vectors, which are destroyed soon after
    // this.
    ppu = PpuState{};
  }
  // With both bit planes set, every pattern pixel has value 3.
  std::vector<uint8_t> pattern = std::vector<uint8_t>(8192, 0xFF);
  std::vector<uint8_t> screens = std::vector<uint8_t>(4096, 0);
};

struct Drawing {
  const char* name;
  void (*draw)(const PixelImage&);
  int width, height;
};

const Drawing drawings[] = {
    {"PatternTables", drawPatternTables, patternPictureWidth, patternPictureHeight},
    {"PaletteRam", drawPaletteRam, palettePictureWidth, palettePictureHeight},
    {"NameTables", drawNameTables, nameTablePictureWidth, nameTablePictureHeight},
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const Drawing& drawing, std::ostream* out) { *out << drawing.name; }

class PictureSizes : public PpuPictures, public ::testing::WithParamInterface<Drawing> {};

TEST_P(PictureSizes, APictureTooSmallForItIsLeftAlone) {
  const Drawing& drawing = GetParam();
  const int pitch = drawing.width * 4;
  std::vector<uint8_t> memory(static_cast<size_t>(pitch) * drawing.height, untouched);
  // Each entry breaks a single condition by the smallest step, so one missing check is enough to
  // fail the test.
  const PixelImage tooSmall[] = {
      {memory.data(), drawing.width - 1, drawing.height, pitch},
      {memory.data(), drawing.width, drawing.height - 1, pitch},
      {memory.data(), drawing.width, drawing.height, pitch - 1},
      {nullptr, drawing.width, drawing.height, pitch},
  };
  for (const PixelImage& picture : tooSmall) drawing.draw(picture);
  for (uint8_t byte : memory) ASSERT_EQ(byte, untouched);

  drawing.draw({memory.data(), drawing.width, drawing.height, pitch});
  EXPECT_NE(memory[0], untouched) << "a picture of the right size is drawn";
}

TEST_P(PictureSizes, NothingIsDrawnWithoutAColourTable) {
  discardColourTable();
  const Drawing& drawing = GetParam();
  std::vector<uint8_t> memory(static_cast<size_t>(drawing.width) * drawing.height * 4, untouched);
  drawing.draw({memory.data(), drawing.width, drawing.height, drawing.width * 4});
  for (uint8_t byte : memory) ASSERT_EQ(byte, untouched);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureSizes, ::testing::ValuesIn(drawings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PpuPictures, UnmappedPagesAreSkipped) {
  ppu.chrPages[4] = nullptr;        // tiles 0-63 of pattern table 1
  ppu.nameTablePages[2] = nullptr;  // the lower left name table
  std::vector<uint32_t> patterns(patternPictureWidth * patternPictureHeight, 7);
  drawPatternTables({reinterpret_cast<uint8_t*>(patterns.data()), patternPictureWidth,
                     patternPictureHeight, patternPictureWidth * 4});
  // Value 3 appears as master colour 3 here, while the name-table picture below shows the same
  // pattern bytes in colour 0.
  EXPECT_EQ(patterns[0], masterPalette[3]);
  EXPECT_EQ(patterns[129], 7u);
  EXPECT_EQ(patterns[129 + 127 + 31 * patternPictureWidth], 7u);
  EXPECT_EQ(patterns[129 + 32 * patternPictureWidth], masterPalette[3]);

  std::vector<uint32_t> tables(nameTablePictureWidth * nameTablePictureHeight, 7);
  drawNameTables({reinterpret_cast<uint8_t*>(tables.data()), nameTablePictureWidth,
                  nameTablePictureHeight, nameTablePictureWidth * 4});
  EXPECT_EQ(tables[0], masterPalette[0]);
  EXPECT_EQ(tables[241 * nameTablePictureWidth], 7u);
  EXPECT_EQ(tables[241 * nameTablePictureWidth + 257], masterPalette[0]);
}

}  // namespace
