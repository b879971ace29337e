// The settings beyond the configuration file: the window where it was, the
// video size, full screen and the sound volume; values that make no sense
// leave the defaults.
#include "app/desktop_settings.h"

#include <string>

#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "platform/command_ids.h"
#include "ppu/video_options.h"
#include "tests/support/machine_fixture.h"

namespace {

class DesktopSettingsTest : public MachineTest {
 protected:
  void set(const std::string& key, const std::string& value) { host.setSetting(key, value); }
  Rect client() const { return host.clientRect(); }
};

// The settings are put in place before loadDesktopSettings, and that runs before startUp, so the
// window is created with them. A negative top is a valid place, unlike a negative size.
TEST_F(DesktopSettingsTest, WindowComesBackWhereAndHowItWas) {
  set("Window/Left", "40");
  set("Window/Top", "-30");
  set("Window/Width", "1000");
  set("Window/Height", "700");
  set("Video/Scale", "2");
  loadDesktopSettings();
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(windowScale, 2);
  EXPECT_EQ(host.clientRectOnScreen().left, 40);
  EXPECT_EQ(host.clientRectOnScreen().top, -30);
  // 1000 x 700 is not the image at x2 (512 x 448), so the saved size must win over the one that
  // follows from the scale.
  EXPECT_EQ(client().width(), 1000);
  EXPECT_EQ(client().height(), 700);
  EXPECT_FALSE(host.fullScreen());
}

TEST_F(DesktopSettingsTest, ExactVideoSizeFollowsTheScaleAndTheTvSystem) {
  // Saved while NTSC at x2; the image is now shown with 240 lines.
  set("Window/Width", "512");
  set("Window/Height", "448");
  set("Video/Scale", "2");
  // The saved 512 x 448 is exactly 2 x 256 by 2 x 224. Such a size counts as following the image,
  // so with 240 lines the height becomes 2 x 240 = 480 instead of staying at 448.
  showAllLines = true;
  loadDesktopSettings();
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(client().width(), 512);
  EXPECT_EQ(client().height(), 480);
}

TEST_F(DesktopSettingsTest, NonsenseKeepsTheDefaults) {
  // Empty, no number, a number with a tail, just outside the scales on both sides, negative, and
  // too large for an integer.
  for (const char* bad : {"", "abc", "2x", "0", "4", "-1", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    host.setSetting("Video/Scale", bad);
    host.setSetting("Window/Width", bad);
    // Put back before every load, so that a value wrongly accepted in one round cannot affect the
    // next.
    windowScale = 1;
    loadDesktopSettings();
    EXPECT_EQ(windowScale, 1);
  }
  ASSERT_EQ(startUp(), 0);
  // The size is checked once, after the loads of the whole loop: the image at x1, 256 x 224.
  EXPECT_EQ(client().width(), 256);
  EXPECT_EQ(client().height(), 224);
}

TEST_F(DesktopSettingsTest, FullScreenComesBackAndKeepsTheWindowsPlace) {
  set("Video/FullScreen", "true");
  loadDesktopSettings();
  ASSERT_EQ(startUp(), 0);
  EXPECT_TRUE(host.fullScreen());
  EXPECT_TRUE(host.menuChecked(40192));
  // A marker that differs from the real place: if keeping the settings in full screen wrote the
  // window's position, 123 would be gone.
  host.setSetting("Window/Left", "123");
  keepDesktopSettings();
  EXPECT_EQ(host.setting("Video/FullScreen"), "true");
  EXPECT_EQ(host.setting("Window/Left"), "123");  // the place before full screen stays
}

TEST_F(DesktopSettingsTest, KeptAsTheWindowIsAtTheEnd) {
  ASSERT_EQ(startUp(), 0);
  // Rect takes left, top, right and bottom, hence 15 + 800 and 25 + 600 for an outer size of 800 x
  // 600. The expectations below read the client area from the host, as that is what gets saved.
  host.moveMainWindow(Rect{15, 25, 15 + 800, 25 + 600});
  selectWindowScale(3);
  keepDesktopSettings();
  EXPECT_EQ(host.setting("Window/Left"), std::to_string(host.clientRectOnScreen().left));
  EXPECT_EQ(host.setting("Window/Top"), std::to_string(host.clientRectOnScreen().top));
  EXPECT_GT(host.clientRectOnScreen().top, 25);  // the client area, below caption and menu
  EXPECT_EQ(host.setting("Window/Width"), std::to_string(client().width()));
  EXPECT_EQ(host.setting("Window/Height"), std::to_string(client().height()));
  EXPECT_EQ(host.setting("Video/Scale"), "3");
  EXPECT_EQ(host.setting("Video/FullScreen"), "false");
  EXPECT_EQ(host.setting("Sound/Volume"), "100");
}

TEST_F(DesktopSettingsTest, TheTimingModelComesBackWithItsCheckMark) {
  // Only the exact text "true" turns the model on; "yes" and the empty text count as off and are
  // written back as "false".
  for (const char* value : {"true", "false", "yes", ""}) {
    SCOPED_TRACE(value);
    set("Machine/ExactTiming", value);
    loadDesktopSettings();
    ASSERT_EQ(startUp(), 0);
    const bool exact = std::string(value) == "true";
    EXPECT_EQ(machine.exactTiming, exact);
    EXPECT_EQ(host.menuChecked(cmdExactTiming), exact);
    keepDesktopSettings();
    EXPECT_EQ(host.setting("Machine/ExactTiming"), exact ? "true" : "false");
    // Ends the round's session so that startUp can run again with the next value.
    shutdownSubsystems();
  }
}

}  // namespace
