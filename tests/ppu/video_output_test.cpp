// Video output over the headless display: the five ways opening it fails,
// the frame lock in the desktop's format, the rows copied to the window, and
// the window sizes of the scale commands.
#include "ppu/video_output.h"

#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "core/machine_state.h"
#include "ppu/video_options.h"
#include "tests/support/machine_fixture.h"

namespace {

// Two routes lead into the tests. Some call openWindow() and then initVideo() themselves, which
// gives them its raw return code and lets them set the depth first. The others call startUp() and
// work on the running program through commands.
class VideoOutputTest : public MachineTest {
 protected:
  void openWindow() {
    ASSERT_TRUE(
        platform().createMainWindow("Orvandine", Rect{150, 150, 406, 390}, {}, {}, mainWindowProc));
  }
};

// Step 0 makes no display step fail; there the 24-bit depth alone must bring on code 5.
struct Failure {
  int step;  // display step that fails; 0 for a 24-bit desktop
  int code;
  const char* message;
};

TEST_F(VideoOutputTest, EachFailingStepHasItsCodeAndMessage) {
  const Failure failures[] = {
      {1, 1, "DD Couldn't Create Primary surface, Do you have DirectX 7?"},
      {2, 2, "Error on DD SetCooperativeLevel, check if somthing is hogging DX7"},
      {3, 3, "DDraw Primary CreateSurface didn't work"},
      {4, 4, "DDraw CreateSurface didn't work for its Backbuffer"},
      {0, 5, "Invalid screen depth"},
  };
  openWindow();
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.message);
    // Boxes pile up in the host, so without this the count of one below would hold only for the
    // first case.
    host.clearBoxes();
    host.failVideoStep(failure.step);
    // The other cases keep 32 bits, a depth initVideo() accepts, so that only the chosen step can
    // fail.
    host.setDepth(failure.step == 0 ? 24 : 32);
    EXPECT_EQ(initVideo(), failure.code);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text, failure.message);
    EXPECT_EQ(host.boxes()[0].caption, "Orvandine");
    EXPECT_EQ(host.boxes()[0].owner, host.mainWindow());
    EXPECT_EQ(colourTable32, nullptr);
    EXPECT_EQ(colourTable16, nullptr);
    EXPECT_EQ(lockFrame().base, nullptr);  // nothing to draw into
    // Clears up after the failed attempt, since the next case calls initVideo() again on the same
    // window.
    shutdownVideo();
  }
}

// The same step gives 3 from initVideo() but 1 from startUp(), so the exact code doesn't reach the
// caller; the single message box still tells which step failed.
TEST_F(VideoOutputTest, AFailureEndsTheStartUp) {
  host.failVideoStep(3);
  EXPECT_EQ(startUp(), 1);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"DDraw Primary CreateSurface didn't work"});
}

TEST_F(VideoOutputTest, DepthPicksTheTableAndThePitchInPixels) {
  struct Depth {
    int bits;
    bool wide;
    // Not compared in the 32-bit case, where colourTable16 must be null.
    uint16_t black;  // colour 0x0D in the 16-bit forms
  };
  openWindow();
  for (Depth depth : {Depth{32, true, 0}, Depth{16, false, 0x0000}, Depth{15, false, 0x8000}}) {
    SCOPED_TRACE(depth.bits);
    host.setDepth(depth.bits);
    ASSERT_EQ(initVideo(), 0);
    EXPECT_EQ(desktopDepth(), depth.bits);
    EXPECT_EQ(colourTable32 != nullptr, depth.wide);
    EXPECT_EQ(colourTable16 != nullptr, !depth.wide);
    if (!depth.wide) {
      EXPECT_EQ(colourTable16[0x0D], depth.black);
    }
    FrameBuffer frame = lockFrame();
    ASSERT_NE(frame.base, nullptr);
    // The frame's pitch counts pixels while the host's counts bytes: 256 pixels take 1024 bytes at
    // 32 bits and 512 at 15 or 16.
    EXPECT_EQ(frame.pitch, 256);
    EXPECT_EQ(host.framePitch(), depth.wide ? 1024 : 512);
    // The renderer's last pixel of the last row lies inside the image.
    EXPECT_EQ(host.framePixels().size(),
              static_cast<size_t>(frame.pitch) * 240 * (depth.wide ? 4 : 2));
    // Ends the lock taken above before the display is shut down.
    presentFrame();
    shutdownVideo();
  }
}

TEST_F(VideoOutputTest, ShutdownWithoutStartIsHarmless) {
  shutdownVideo();
  presentFrame();
  repaintFrame();
  EXPECT_EQ(host.presentCount(), 0);
  EXPECT_EQ(lockFrame().base, nullptr);
}

TEST_F(VideoOutputTest, NtscHidesEightRowsTopAndBottomUnlessAskedPalShowsAll) {
  ASSERT_EQ(startUp(), 0);
  const Rect cropped{0, 8, 256, 232};
  const Rect full{0, 0, 256, 240};

  lockFrame();
  presentFrame();
  EXPECT_EQ(host.lastPresentSource(), cropped);

  // No new frame is locked or drawn here: repaintFrame() must pick up the changed option by
  // itself, going from rows 8 to 232 to all 240.
  showAllLines = true;
  repaintFrame();
  EXPECT_EQ(host.lastPresentSource(), full);

  showAllLines = false;
  runCommand(40030);  // PAL
  repaintFrame();
  EXPECT_EQ(host.lastPresentSource(), full);
  // One present and two repaints; both kinds of copy are counted.
  EXPECT_EQ(host.presentCount(), 3);
}

// A null base is how lockFrame() refuses, so a caller must test it before drawing. Only one lock
// can be held at a time, and presentFrame() both copies the image and frees it for the next lock.
TEST_F(VideoOutputTest, TheLockLastsUntilThePresent) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_NE(lockFrame().base, nullptr);
  EXPECT_EQ(lockFrame().base, nullptr);  // already locked
  repaintFrame();                        // never copies a locked image
  EXPECT_EQ(host.presentCount(), 0);
  presentFrame();
  EXPECT_EQ(host.presentCount(), 1);
  EXPECT_NE(lockFrame().base, nullptr);
  presentFrame();
}

TEST_F(VideoOutputTest, DestinationFollowsTheClientArea) {
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(destinationRect(), host.clientRectOnScreen());
  runCommand(40052);
  EXPECT_EQ(destinationRect(), host.clientRectOnScreen());
  // Scale 3 times 256 pixels.
  EXPECT_EQ(destinationRect().width(), 768);
}

// The client area is 256 pixels by the visible rows, both times the scale. NTSC shows 224 rows, or
// 240 with all lines on, and PAL 240 either way: at scale 2, NTSC gives 448 or 480.
struct SizeCase {
  int mode;  // 0 NTSC, 1 PAL
  bool allLines;
  int command;
  int width, height;
};

TEST_F(VideoOutputTest, ScaleCommandsSizeTheClientArea) {
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(host.clientRect().width(), 256);
  EXPECT_EQ(host.clientRect().height(), 224);
  const SizeCase cases[] = {
      {0, false, 40051, 512, 448}, {0, true, 40051, 512, 480},  {1, false, 40052, 768, 720},
      {1, true, 40052, 768, 720},  {0, false, 40050, 256, 224}, {1, false, 40050, 256, 240},
      {0, true, 40052, 768, 720},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " all lines " << c.allLines << " command " << c.command);
    // Set before the scale command, whose resulting height depends on it.
    showAllLines = c.allLines;
    runCommand(c.mode == 0 ? 40029 : 40030);
    // Taken after the TV system command, so the corner check below covers the scale command alone.
    const Rect before = host.outerRect();
    runCommand(c.command);
    // Commands 40050 to 40052 stand for scales 1 to 3.
    EXPECT_EQ(windowScale, c.command - 40049);
    EXPECT_EQ(host.clientRect().width(), c.width);
    EXPECT_EQ(host.clientRect().height(), c.height);
    EXPECT_EQ(host.outerRect().left, before.left);
    EXPECT_EQ(host.outerRect().top, before.top);
  }
}

// The height must follow the new row count at once, with no second scale command: 240 * 2 = 480,
// then 224 * 2 = 448.
TEST_F(VideoOutputTest, SwitchingTheTvSystemKeepsTheScale) {
  ASSERT_EQ(startUp(), 0);
  runCommand(40051);
  runCommand(40030);
  EXPECT_EQ(host.clientRect().height(), 480);
  runCommand(40029);
  EXPECT_EQ(host.clientRect().height(), 448);
  EXPECT_EQ(host.clientRect().width(), 512);
}

TEST_F(VideoOutputTest, SetWindowSizeKeepsTheFrameAroundTheClientArea) {
  ASSERT_EQ(startUp(), 0);
  const Rect outer = host.outerRect();
  const Rect client = host.clientRect();
  // The rows come from the argument, not from the current TV system: 240 * 3 = 720, though the
  // NTSC picture in use here has 224 rows, which would give 672.
  setWindowSize(3, 240);
  EXPECT_EQ(host.outerRect().width() - host.clientRect().width(), outer.width() - client.width());
  EXPECT_EQ(host.outerRect().height() - host.clientRect().height(),
            outer.height() - client.height());
  EXPECT_EQ(host.clientRect().width(), 768);
  EXPECT_EQ(host.clientRect().height(), 720);
}

}  // namespace
