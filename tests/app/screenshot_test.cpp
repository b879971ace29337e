// Screenshots: the whole 256 x 240 picture as PNG in screenshots/ beside the
// program, under a name no earlier screenshot has.
#include "app/screenshot.h"

#include <png.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// The PNG's pixels as 0x00RRGGBB, with its size; empty when it does not read.
std::vector<uint32_t> readPng(const std::string& path, int& width, int& height) {
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Asks for three bytes per pixel whatever the file holds. It must be set before PNG_IMAGE_SIZE,
  // which works out the buffer's size from the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  // The row stride of 0 means rows packed without gaps, which the loop below relies on. A failure
  // returns before width and height are written, so they keep the caller's values.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<uint32_t> pixels;
  // Three bytes make one pixel: 12 34 56 in hex becomes 0x00123456.
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  return pixels;
}

// The text lets a test tell later whether the file was overwritten. The folder must exist already,
// as the stream does not create it.
void touch(const std::string& path) { std::ofstream(path) << "earlier"; }

class ScreenshotTest : public MachineTest {
 protected:
  // Ends in a slash, so file names can be appended directly.
  std::string shots() const { return folder + "/screenshots/"; }
};

TEST_F(ScreenshotTest, NextNumberFollowsTheHighestOfThatNameOnly) {
  // A gap is not filled: 001 and 007 lead to 008. Three digits are a minimum width, so 999 is
  // followed by 1000. Game-2-005.png counts for an image called Game-2, not for Game, and names
  // without a plain number or with another extension don't count at all.
  const struct {
    const char* name;
    std::vector<std::string> existing;
    std::string expected;
  } cases[] = {
      {"empty folder", {}, "Game-001.png"},
      {"after a gap", {"Game-001.png", "Game-007.png"}, "Game-008.png"},
      {"past three digits", {"Game-999.png"}, "Game-1000.png"},
      {"other images and other files",
       {"Other-050.png", "Game-2-005.png", "Game-abc.png", "Game-004.txt", "Game-.png"},
       "Game-001.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty folder, or the files of the case before would raise the
    // number.
    fs::remove_all(shots());
    fs::create_directories(shots());
    for (const std::string& file : c.existing) touch(shots() + file);
    EXPECT_EQ(claimScreenshotPath(shots(), "Game"), shots() + c.expected);
  }
}

TEST_F(ScreenshotTest, ClaimedNamesNeverCollideAndEarlierFilesStay) {
  fs::create_directories(shots());
  touch(shots() + "Game-002.png");
  std::set<std::string> claimed;
  // The test writes nothing between the calls, so claiming a name must itself take it; otherwise
  // all five would be Game-003.png.
  for (int i = 0; i < 5; ++i) claimed.insert(claimScreenshotPath(shots(), "Game"));
  EXPECT_EQ(claimed.size(), 5u);
  // The set is sorted, so its first entry is the lowest number claimed, one above the existing
  // 002.
  EXPECT_EQ(*claimed.begin(), shots() + "Game-003.png");
  std::ifstream earlier(shots() + "Game-002.png");
  std::string text;
  earlier >> text;
  EXPECT_EQ(text, "earlier");
  // A folder that doesn't exist gives an empty path, which is how the caller learns of the
  // failure.
  EXPECT_EQ(claimScreenshotPath(folder + "/no such folder/", "Game"), "");
}

TEST_F(ScreenshotTest, CommandWritesTheWholePictureNamedAfterTheImage) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("Scene (E).nes", readFileBytes(testRom("viewer_scene.nes"))), 0);
  // Some frames must run first so that there is a picture. The machine has stopped before the
  // screenshots, so the file can be compared with the pixels still in memory.
  runForFrames(3);
  runCommand(cmdScreenshot);
  // The second screenshot of the same picture must get 002 and not replace the first.
  runCommand(cmdScreenshot);
  EXPECT_EQ(host.notices(), std::vector<std::string>(2, "Screenshot saved"));
  EXPECT_TRUE(host.boxes().empty());
  ASSERT_TRUE(fs::exists(shots() + "Scene (E)-002.png"));
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = readPng(shots() + "Scene (E)-001.png", width, height);
  ASSERT_EQ(width, 256);
  ASSERT_EQ(height, 240);
  std::set<uint32_t> colours;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 256; ++x) {
      // The pixels are stored row by row: x = 5, y = 2 is at 2 * 256 + 5 = 517.
      ASSERT_EQ(pixels[static_cast<size_t>(y) * 256 + x], pixel(x, y)) << x << "," << y;
      colours.insert(pixel(x, y));
    }
  EXPECT_GT(colours.size(), 2u);  // a real picture, not a blank one
}

// With no image loaded there is no image name to use, so the number follows "orvandine" instead.
TEST_F(ScreenshotTest, NoImageNamesThePictureAfterTheProgram) {
  ASSERT_EQ(startUp(), 0);
  runCommand(cmdScreenshot);
  EXPECT_TRUE(fs::exists(shots() + "orvandine-001.png"));
}

TEST_F(ScreenshotTest, UnwritableFolderIsReportedAndLeavesNoFile) {
  ASSERT_EQ(startUp(), 0);
  // With a plain file of that name in the way, the folder can't be created. The failure must come
  // up as a box, with no notice of a saved picture.
  touch(folder + "/screenshots");  // a file where the folder belongs
  runCommand(cmdScreenshot);
  EXPECT_TRUE(host.notices().empty());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Could not save the screenshot in " + shots()});
}

}  // namespace
