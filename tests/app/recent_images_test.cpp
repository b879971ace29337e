// The File menu's "Recent Images": newest first, at most ten, kept in the
// settings, and an image that has gone leaves the list with a notice.
#include "app/recent_images.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "cart/image_path.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// The code is JMP $8000, a jump to itself, with all vectors pointing at it: the smallest image
// that loads and has something to run.
std::vector<uint8_t> spinningImage() {
  return ImageBuilder(2, 1)
      .code(0x8000, {0x4C, 0x00, 0x80})
      .vectors(0x8000, 0x8000, 0x8000)
      .bytes();
}

class RecentImagesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  // Opens the image through the Open command, as the user does.
  std::string open(const std::string& name) {
    // The answer is given before the command, because the file dialog is asked for its path while
    // the command runs. Opening the same name twice gives the same path.
    const std::string path = writeFile(name, spinningImage());
    host.answerOpenPath(path);
    runCommand(cmdOpen);
    return path;
  }
  // Read from the host's menu rather than from recentImages, so the tests see whether the menu
  // follows the list.
  std::vector<std::string> menuTexts() const {
    std::vector<std::string> texts;
    for (const auto& item : host.popupItems(cmdRecentImages)) texts.push_back(item.text);
    return texts;
  }
};

TEST_F(RecentImagesTest, NewestFirstWithoutRepeatsAndAtMostTen) {
  const std::string a = open("a.nes"), b = open("b.nes");
  // Opening a.nes again moves it to the front instead of adding a second entry.
  open("a.nes");
  EXPECT_EQ(recentImages, (std::vector<std::string>{a, b}));
  EXPECT_EQ(menuTexts(), (std::vector<std::string>{"&1 " + a, "&2 " + b}));
  // With a.nes and b.nes this makes fourteen different images. The ten newest are more11 down to
  // more2; more1, more0, a and b drop out.
  for (int i = 0; i < 12; ++i) open("more" + std::to_string(i) + ".nes");
  ASSERT_EQ(recentImages.size(), 10u);
  EXPECT_EQ(recentImages.front(), folder + "/more11.nes");
  EXPECT_EQ(recentImages.back(), folder + "/more2.nes");
  const auto items = host.popupItems(cmdRecentImages);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[9].command, cmdRecentImage1 + 9);
  // The tenth item has 0 as its access key, because "&10" would take the 1 that the first item
  // already uses.
  EXPECT_EQ(items[9].text, "1&0 " + folder + "/more2.nes");
}

// The file exists and is chosen, but it doesn't begin with the "NES" signature of an image. Only a
// load that succeeds may add to the list.
TEST_F(RecentImagesTest, AnImageThatDidNotLoadIsNotRemembered) {
  const std::string path = writeFile("broken.nes", {'N', 'O', 'P', 'E'});
  host.answerOpenPath(path);
  runCommand(cmdOpen);
  EXPECT_TRUE(recentImages.empty());
}

TEST_F(RecentImagesTest, ChoosingAnItemLoadsItsImage) {
  const std::string a = open("a.nes"), b = open("b.nes");
  // The list is b, a at this point, so offset 1 is a.nes. Loading it from the menu moves it to the
  // front just as Open does.
  runCommand(cmdRecentImage1 + 1);
  EXPECT_EQ(std::string(imagePath), a);
  EXPECT_TRUE(machine.imageLoaded);
  EXPECT_EQ(recentImages, (std::vector<std::string>{a, b}));
  // Names with '&' show it rather than taking it as the access letter.
  const std::string amp = open("Tom & Jerry.nes");
  // A doubled '&' in a menu text shows as a single one; the list itself keeps the path as it is.
  EXPECT_EQ(menuTexts().front(), "&1 " + folder + "/Tom && Jerry.nes");
  EXPECT_EQ(recentImages.front(), amp);
}

TEST_F(RecentImagesTest, MissingImageLeavesTheListWithANotice) {
  const std::string a = open("a.nes"), b = open("b.nes");
  // The file goes while its entry stays: the list is still b, a, and the command below picks the
  // second item.
  fs::remove(a);
  runCommand(cmdRecentImage1 + 1);
  EXPECT_EQ(recentImages, std::vector<std::string>{b});
  EXPECT_EQ(menuTexts(), std::vector<std::string>{"&1 " + b});
  ASSERT_FALSE(host.notices().empty());
  EXPECT_EQ(host.notices().back(), "a.nes not found; removed from Recent Images");
  EXPECT_EQ(std::string(imagePath), b);  // the loaded image stays
  // A missing image is told by a notice alone, with no message box that the user would have to
  // close.
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(RecentImagesTest, KeptInTheSettingsAndTakenBack) {
  const std::string a = open("a.nes"), b = open("b.nes");
  keepRecentImages();
  EXPECT_EQ(host.setting("RecentImages/1"), b);
  EXPECT_EQ(host.setting("RecentImages/2"), a);
  // The keys count from 1, and a place past the end of the list reads back as empty.
  EXPECT_EQ(host.setting("RecentImages/3"), "");
  // Empties only the list in memory, so what comes back below must be from the settings.
  recentImages.clear();
  // Gaps and repeats in a hand-edited file are skipped.
  host.setSetting("RecentImages/5", b);
  // Keys 3, 4 and 6 are empty and 5 repeats b, so reading must go on past gaps up to 7. The order
  // b, a, c follows the key numbers.
  host.setSetting("RecentImages/7", "/elsewhere/c.nes");
  takeRecentImages();
  EXPECT_EQ(recentImages, (std::vector<std::string>{b, a, "/elsewhere/c.nes"}));
}

}  // namespace
