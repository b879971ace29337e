// A plug-in built for the fixed interface alone, without the extension: its
// board loads and switches banks, its 128-byte state goes through a state
// file, an image of a board it does not know is refused by mapper number,
// and nothing of the extension (board memory, the board list) is made up.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/about_box.h"
#include "cart/board_extension.h"
#include "core/bus.h"
#include "state/save_state.h"
#include "tests/cart/cart_fixture.h"

namespace {

class OldPlugin : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    namespace fs = std::filesystem;
    fs::remove(fs::path(folder) / "Mappers");
    fs::create_directory_symlink(OLD_PLUGIN_DIR, fs::path(folder) / "Mappers");
  }
};

TEST_F(OldPlugin, ItsBoardRunsAndItsStateGoesThroughAStateFile) {
  ASSERT_EQ(startUp(), 0);
  EXPECT_FALSE(pluginHasExtension());
  ImageBuilder image = markedImage(8, 0, 2, 0x01);
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  ASSERT_EQ(loadImageFile("old.nes", image.bytes()), 0);
  const uint8_t lastBank = busRead(0xC000);
  busWrite(3, 0x8000);
  const uint8_t third = busRead(0x8000);
  EXPECT_NE(third, busRead(0xC000));
  EXPECT_EQ(busRead(0xC000), lastBank);
  EXPECT_TRUE(boardBlocks().empty());

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(writeState(file), 0);
  busWrite(1, 0x8000);
  ASSERT_NE(busRead(0x8000), third);
  std::rewind(file);
  ASSERT_EQ(readState(file), 0);
  std::fclose(file);
  EXPECT_EQ(busRead(0x8000), third);
}

TEST_F(OldPlugin, AnotherBoardIsRefusedByItsNumber) {
  ASSERT_EQ(startUp(), 0);
  loadImageFile("mmc5.nes", markedImage(8, 0, 5).bytes());
  EXPECT_EQ(boxTexts(),
            (std::vector<std::string>{"Mapper 5 is not supported, so this image cannot be run"}));
  EXPECT_NE(aboutText().find("(the plug-in does not name them)"), std::string::npos);
}

}  // namespace
