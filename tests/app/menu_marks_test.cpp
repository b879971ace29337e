// The radio marks of the Video Size, TV system, input mode and save slot
// items: exactly one per group, always the one in force, whichever way it was set.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop_settings.h"
#include "app/menu_table.h"
#include "core/machine_state.h"
#include "core/tv_system.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "ppu/video_options.h"
#include "state/save_slot.h"
#include "tests/support/machine_fixture.h"

namespace {

// Compares the marks the host's menu really shows with the variables that hold the settings, so a
// change that updates only one of the two is caught.
class MenuMarksTest : public MachineTest {
 protected:
  // The checked items of the group that holds `member`.
  std::vector<int> checkedWith(int member) const {
    // Any member finds its group. All checked items are returned, not just the first, so a group
    // with no mark and a group with two both fail the comparison with a single item.
    for (const std::vector<int>& group : host.radioGroups()) {
      if (std::find(group.begin(), group.end(), member) == group.end()) continue;
      std::vector<int> checked;
      for (int command : group)
        if (host.menuChecked(command)) checked.push_back(command);
      return checked;
    }
    // ADD_FAILURE lets the test go on; the empty list then fails the caller's comparison as well.
    ADD_FAILURE() << member << " is in no radio group";
    return {};
  }
  // Every group shows what is in force.
  void expectMarks(const std::string& after) {
    // Adds the step's name to each failure below, since the same checks run after many different
    // changes.
    SCOPED_TRACE(after);
    // Slots are counted up from cmdSlot0, except slot 9, which has a command of its own.
    EXPECT_EQ(checkedWith(cmdSlot0),
              std::vector<int>{saveSlot == 9 ? cmdSlot9 : cmdSlot0 + saveSlot});
    EXPECT_EQ(checkedWith(cmdNtsc), std::vector<int>{tvSystem() == tvPal ? cmdPal : cmdNtsc});
    // The scale counts from 1: scale 3 belongs to cmdVideoSize1 + 2.
    EXPECT_EQ(checkedWith(cmdVideoSize1), std::vector<int>{cmdVideoSize1 + windowScale - 1});
    // Input One's items are modes One, Two, Four, Three; Input Two's One to Four.
    const int padOneItem[4] = {0, 1, 3, 2};
    // padMode counts from 0, so padMode[0] == 2 belongs to the item at offset 3 and 3 to the one
    // at offset 2. Input Two needs no such table.
    EXPECT_EQ(checkedWith(cmdPadOneModeOne),
              std::vector<int>{cmdPadOneModeOne + padOneItem[padMode[0]]});
    EXPECT_EQ(checkedWith(cmdPadTwoModeOne), std::vector<int>{cmdPadTwoModeOne + padMode[1]});
  }
  // Goes through the host's queue and a pump, as a click on the menu would, so the change is done
  // before the marks are read.
  void command(int number) {
    host.command(number);
    host.pumpPending();
  }
};

TEST_F(MenuMarksTest, GroupsAreTheFiveSettingsOfOneChoice) {
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(host.radioGroups(), menuRadioGroups());
  expectMarks("start-up with defaults");
}

// The settings are put in place before startUp, which has to set the marks from them without any
// command being sent.
TEST_F(MenuMarksTest, StartUpShowsTheConfigurationAndTheSettings) {
  padMode[0] = 3;
  padMode[1] = 1;
  // Only the TV system's bits are replaced; the other status flags keep their values.
  machine.statusFlags = static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | tvPal);
  host.setSetting("Video/Scale", "3");
  loadDesktopSettings();
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(windowScale, 3);
  EXPECT_EQ(tvSystem(), tvPal);
  expectMarks("start-up from the files");
}

TEST_F(MenuMarksTest, EveryWayOfChangingMovesTheMark) {
  ASSERT_EQ(startUp(), 0);
  // Menu commands and direct calls from the program are mixed, and each step starts from what the
  // one before it left.
  const struct {
    const char* name;
    std::function<void()> change;
  } ways[] = {
      {"slot item 7", [&] { command(cmdSlot0 + 7); }},
      {"slot item 9", [&] { command(cmdSlot9); }},
      {"slot chosen by the program", [] { selectSaveSlot(2); }},
      {"PAL item", [&] { command(cmdPal); }},
      {"NTSC item", [&] { command(cmdNtsc); }},
      {"TV system chosen by the program", [] { selectMode(tvPal); }},
      {"x3 item", [&] { command(cmdVideoSize3); }},
      {"x2 item", [&] { command(cmdVideoSize2); }},
      {"scale chosen by the program", [] { selectWindowScale(1); }},
      {"input one, mode four", [&] { command(cmdPadOneModeOne + 3); }},
      {"input two, mode two", [&] { command(cmdPadTwoModeOne + 1); }},
      {"mode set by the program", [] { setPadMode(0, 2); }},
  };
  for (const auto& way : ways) {
    way.change();
    expectMarks(way.name);
  }
  // expectMarks compares marks with variables, so a step that changed neither would pass it. These
  // values show where the whole list must end.
  EXPECT_EQ(saveSlot, 2);
  EXPECT_EQ(windowScale, 1);
  EXPECT_EQ(padMode[0], 2);
  EXPECT_EQ(padMode[1], 1);
}

// Full screen has its own mark, outside the radio groups, which must go when a size is chosen. The
// window then has exactly 2 * 256 by 2 * 224 pixels.
TEST_F(MenuMarksTest, VideoSizeLeavesFullScreenForTheExactWindowSize) {
  ASSERT_EQ(startUp(), 0);
  command(cmdFullScreen);
  EXPECT_TRUE(host.fullScreen());
  EXPECT_TRUE(host.menuChecked(cmdFullScreen));
  command(cmdVideoSize2);
  EXPECT_FALSE(host.fullScreen());
  EXPECT_FALSE(host.menuChecked(cmdFullScreen));
  EXPECT_EQ(host.clientRect().width(), 512);
  EXPECT_EQ(host.clientRect().height(), 448);
  expectMarks("x2 from full screen");
}

}  // namespace
