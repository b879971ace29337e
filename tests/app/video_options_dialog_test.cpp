// The Video Options window: the window size and the picture follow its two
// options on OK.
#include "app/video_options_dialog.h"

#include "app/config_file.h"
#include "app/main_window.h"
#include "core/bus.h"
#include "platform/command_ids.h"
#include "ppu/video_options.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace videoOptions;

class VideoOptionsDialogTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  HeadlessDialog& open() {
    runCommand(cmdVideoOptions);
    host.pumpPending();
    return *host.dialogByNumber(119);
  }
  void setBox(HeadlessDialog& window, int box, bool on) {
    if (window.checked(box) != on) window.click(box);
  }
  std::pair<int, int> clientSize() const {
    return {host.clientRect().width(), host.clientRect().height()};
  }
};

TEST_F(VideoOptionsDialogTest, OkSizesTheWindowForTheLinesShown) {
  struct Case {
    int tvCommand, sizeCommand;
    bool allLines;
    std::pair<int, int> client;
  };
  const Case cases[] = {
      {cmdNtsc, cmdVideoSize2, false, {512, 448}}, {cmdNtsc, cmdVideoSize2, true, {512, 480}},
      {cmdPal, cmdVideoSize3, false, {768, 720}},  {cmdPal, cmdVideoSize3, true, {768, 720}},
      {cmdNtsc, cmdVideoSize1, true, {256, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allLines);
    runCommand(c.tvCommand);
    runCommand(c.sizeCommand);
    HeadlessDialog& window = open();
    setBox(window, showAllLinesBox, c.allLines);
    window.click(okButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(showAllLines, c.allLines);
    EXPECT_EQ(clientSize(), c.client);
  }
}

TEST_F(VideoOptionsDialogTest, BoxesShowTheOptionsAndOkAloneKeepsThem) {
  showAllLines = true;
  clipRight8 = true;
  HeadlessDialog& window = open();
  EXPECT_TRUE(window.checked(showAllLinesBox));
  EXPECT_TRUE(window.checked(clipRight8Box));
  Rect outer = host.outerRect();
  host.moveMainWindow(Rect{outer.left, outer.top, outer.left + 300, outer.top + 100});
  window.click(okButton);
  EXPECT_TRUE(showAllLines);
  EXPECT_TRUE(clipRight8);
  EXPECT_EQ(clientSize(), (std::pair{256, 240})) << "the size is applied again";
}

TEST_F(VideoOptionsDialogTest, CancelChangesNothing) {
  HeadlessDialog& window = open();
  window.click(showAllLinesBox);
  window.click(clipRight8Box);
  window.click(cancelButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(showAllLines);
  EXPECT_FALSE(clipRight8);
  EXPECT_EQ(clientSize(), (std::pair{256, 224}));
  // Shown again, the boxes show the options, not what was left in them.
  EXPECT_FALSE(open().checked(showAllLinesBox));
}

// right_edge.nes: tile colour everywhere, the background's leftmost 8 pixels
// hidden, so column 3 shows the backdrop.
TEST_F(VideoOptionsDialogTest, ThePictureFollowsTheOptions) {
  ASSERT_EQ(loadImageFile("right_edge.nes", readFileBytes(testRom("right_edge.nes"))), 0);
  runForFrames(6);  // two frames of warming up, one of drawing, then the mask is set
  const uint32_t backdrop = pixel(3, 100);
  EXPECT_NE(pixel(250, 100), backdrop);
  EXPECT_EQ(host.lastPresentSource(), (Rect{0, 8, 256, 232}));

  HeadlessDialog& window = open();
  window.click(showAllLinesBox);
  window.click(clipRight8Box);
  window.click(okButton);
  runForFrames(2);
  EXPECT_EQ(host.lastPresentSource(), (Rect{0, 0, 256, 240}));
  EXPECT_EQ(pixel(250, 100), backdrop);
  EXPECT_NE(pixel(247, 100), backdrop);

  // With the background shown in the leftmost pixels nothing is clipped.
  busWrite(0x0A, 0x0010);
  runForFrames(2);
  EXPECT_NE(pixel(250, 100), backdrop);
  EXPECT_NE(pixel(3, 100), backdrop);

  // The configuration keeps both options.
  saveConfig();
  applyDefaultSettings();
  loadConfig();
  EXPECT_TRUE(showAllLines);
  EXPECT_TRUE(clipRight8);
}

}  // namespace
