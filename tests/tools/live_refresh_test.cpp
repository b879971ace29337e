// The "Refresh" boxes: while one is checked and its window is visible, the
// window follows the running machine, at most 15 times a second; unchecked
// (or hidden) it keeps what it showed.
#include <gtest/gtest.h>

#include <functional>

#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "platform/headless/headless_platform.h"
#include "ppu/ppu_state.h"
#include "tests/tools/viewer_fixture.h"
#include "tools/bank_pointers_view.h"
#include "tools/name_table_viewer.h"
#include "tools/register_view.h"
#include "tools/sprite_viewer.h"
#include "tools/tile_viewer.h"

namespace {

// Checks that viewer windows redraw from the machine's state when they should. A table row pairs a
// change to that state with a test of what the window shows; the parametrised test runs each row
// with the box checked and unchecked, makes the change during a run and expects it to show exactly
// when the box is checked. Two more tests count the name-table picture's updates: none while
// hidden, and a rate within bounds while shown.
struct LiveCase {
  const char* name;
  ToolWindow window;
  int refreshBox;
  bool checkedAtStart;
  // Runs once the window is open and before the change; null where nothing needs selecting. The
  // sprite row selects sprite 5, because its change goes to byte 5 * 4 + 3 = 23 of sprite RAM,
  // that sprite's x.
  std::function<void(HeadlessDialog&)> prepare;
  std::function<void()> change;  // made while the machine runs
  std::function<bool(const HeadlessDialog&)> showsChange;
};

constexpr int nameTableView = nameTableViewer::pictureView;
constexpr int paletteView = tileViewer::paletteView;

const LiveCase liveCases[] = {
    {"NameTableViewer", toolNameTableViewer, nameTableViewer::refreshBox, true, nullptr,
     [] { ppu.nameTablePages[0][0] = 0; },
     [](const HeadlessDialog& dialog) {
       // Column 0 of the first tile is backdrop before and after the change, so column 1 is read:
       // it turns to the backdrop $21 when the tile becomes 0.
       return picturePixel(dialog, nameTableView, 1, 0) == master(0x21);
     }},
    {"TileViewer", toolTileViewer, tileViewer::refreshBox, false, nullptr,
     [] { ppu.paletteRam[0x11] = 0x30; },
     [](const HeadlessDialog& dialog) {
       return picturePixel(dialog, paletteView, 1, 1) == master(0x30);
     }},
    {"RegisterView", toolRegisterView, registerView::refreshBox, false, nullptr,
     [] { ppu.mask |= 1; },
     [](const HeadlessDialog& dialog) { return dialog.text(registerView::monochrome) == "True"; }},
    {"SpriteViewer", toolSpriteViewer, spriteViewer::refreshBox, false,
     [](HeadlessDialog& dialog) { dialog.select(spriteViewer::spriteList, 5); },
     [] { ppu.spriteRam[5 * 4 + 3] = 0x11; },
     [](const HeadlessDialog& dialog) { return dialog.text(spriteViewer::xEdit) == "11"; }},
    {"BankPointers", toolBankPointers, bankPointers::refreshBox, false, nullptr,
     [] { machine.readPages[16] = memoryAreas.workRam; },
     [](const HeadlessDialog& dialog) {
       return dialog.text(bankPointers::prg8000) == "Wram 0000";
     }},
};

void PrintTo(const LiveCase& live, std::ostream* out) { *out << live.name; }

class LiveRefresh : public ViewerTest,
                    public ::testing::WithParamInterface<std::tuple<LiveCase, bool>> {};

TEST_P(LiveRefresh, ACheckedWindowFollowsTheRunningMachineAnUncheckedOneKeepsItsContents) {
  const LiveCase& live = std::get<0>(GetParam());
  const bool checked = std::get<1>(GetParam());
  bootScene();
  HeadlessDialog& dialog = open(live.window);
  EXPECT_TRUE(dialog.controlVisible(live.refreshBox));
  EXPECT_EQ(dialog.text(live.refreshBox), "Refresh");
  EXPECT_EQ(dialog.checked(live.refreshBox), live.checkedAtStart);
  if (live.prepare) live.prepare(dialog);
  // A click toggles the box, so it is made only when the box differs from the state wanted.
  if (dialog.checked(live.refreshBox) != checked) dialog.click(live.refreshBox);
  // Were the change already on view, the check after the run would prove nothing.
  ASSERT_FALSE(live.showsChange(dialog));

  runForFrames(20, [&](int frame) {
    if (frame == 3) live.change();
  });
  EXPECT_EQ(live.showsChange(dialog), checked);
  EXPECT_EQ(dialog.checked(live.refreshBox), checked) << "the box keeps its state";
}

// Five rows times two box states give ten tests, with names such as BankPointersChecked.
INSTANTIATE_TEST_SUITE_P(Viewers, LiveRefresh,
                         ::testing::Combine(::testing::ValuesIn(liveCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Checked" : "Unchecked");
                         });

class LiveRefreshLimits : public ViewerTest {};

TEST_F(LiveRefreshLimits, AHiddenWindowDoesNotRedraw) {
  bootScene();
  HeadlessDialog& dialog = window(toolNameTableViewer);
  // Rules out an unchecked box as the reason for no redraws.
  ASSERT_TRUE(dialog.checked(nameTableViewer::refreshBox));
  runForFrames(20);
  EXPECT_EQ(dialog.control(nameTableView).pictureUpdates, 0);
}

TEST_F(LiveRefreshLimits, RedrawsAtMostFifteenTimesASecond) {
  bootScene();
  HeadlessDialog& dialog = open(toolNameTableViewer);
  // Counted on the virtual clock from the first frame's end to the last one's.
  uint32_t start = 0, end = 0;
  int updatesAtStart = 0, updatesAtEnd = 0;
  runForFrames(120, [&](int frame) {
    // The redraw made on opening falls before this baseline and is not counted.
    if (frame == 1) {
      start = host.virtualTime();
      updatesAtStart = dialog.control(nameTableView).pictureUpdates;
    }
    end = host.virtualTime();
    updatesAtEnd = dialog.control(nameTableView).pictureUpdates;
  });
  const uint32_t elapsedMs = end - start;
  const int redraws = updatesAtEnd - updatesAtStart;
  // A span of 1980 ms gives 1980 * 15 / 1000 = 29, plus one because a redraw may fall at each end
  // of the span: 30 at most.
  EXPECT_LE(redraws, static_cast<int>(elapsedMs * 15 / 1000) + 1);
  // The same span needs at least 19, so a window that never redraws fails too.
  EXPECT_GE(redraws, static_cast<int>(elapsedMs * 10 / 1000))
      << "the window should follow the game";
}

}  // namespace
