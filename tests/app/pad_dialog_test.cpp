// The Pad Input window: the working copy of the key sets, capture by key
// press from box to box, OK and Cancel.
#include "app/pad_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/main_window.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace padInput;

// Drives the Pad Input dialog on a headless host and compares the text in its boxes with keyMap,
// the table the program uses. Each test opens the dialog by its menu command, focuses a box and
// sends key presses; a captured key moves the focus to the next box. keyMap has to stay as it was
// until OK, or a key on the window itself, copies the working copy into it.
enum Key {
  keyQ = 16,
  keyW,
  keyE,
  keyA = 30,
  keyS,
  keyD,
  keyK = 37,
  keyL,
  keyLeftShift = 42,
  keyZ = 44
};

class PadDialogTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  HeadlessDialog& open() {
    runCommand(cmdConfigurePad);
    host.pumpPending();
    return *host.dialogByNumber(117);
  }
  // A key goes down and up again while the box that has the focus takes it.
  void press(HeadlessDialog& window, int key, std::initializer_list<int> held = {}) {
    // Keys left down from an earlier press would compete with this one, as the lowest code down
    // wins.
    host.clearKeys();
    for (int other : held) host.setKey(other, true);
    host.setKey(key, true);
    // The focus is looked up at each press because capture moves it on: eight calls in a row fill
    // eight boxes.
    window.pressKey(window.focusedControl(), key);
    host.clearKeys();
  }
};

TEST_F(PadDialogTest, OpensOnModeOneWithThePadsKeys) {
  HeadlessDialog& window = open();
  ASSERT_EQ(window.listCount(modeList), 4);
  for (int mode = 0; mode < 4; ++mode)
    EXPECT_EQ(window.listItemText(modeList, mode), "Mode " + std::to_string(mode + 1));
  EXPECT_EQ(window.listSelection(modeList), 0);
  EXPECT_EQ(window.text(upBox), "Up Arrow");
  EXPECT_EQ(window.text(aBox), "X");
  window.select(modeList, 3);
  EXPECT_EQ(window.text(upBox), "8 (Numpad)");
  EXPECT_EQ(window.text(selectBox), "K");
}

TEST_F(PadDialogTest, EightKeysEnterAWholeModeAndOkKeepsThem) {
  uint8_t before[4][8];
  std::memcpy(before, keyMap, sizeof before);
  HeadlessDialog& window = open();
  window.select(modeList, 2);
  window.focusControl(upBox);
  for (int key : {keyW, keyS, keyA, keyD, keyQ, keyE, keyK, keyL}) press(window, key);

  const std::vector<std::pair<int, std::string>> shown = {
      {upBox, "W"},     {downBox, "S"},  {leftBox, "A"}, {rightBox, "D"},
      {selectBox, "Q"}, {startBox, "E"}, {bBox, "K"},    {aBox, "L"}};
  for (const auto& [box, name] : shown) EXPECT_EQ(window.text(box), name) << box;
  // After the A box, the eighth, the focus wraps round to the first.
  EXPECT_EQ(window.focusedControl(), upBox);
  EXPECT_EQ(std::memcmp(keyMap, before, sizeof before), 0) << "nothing applies before OK";

  window.click(okButton);
  EXPECT_FALSE(window.isVisible());
  const std::vector<uint8_t> modeThree(keyMap[2], keyMap[2] + 8);
  // keyMap stores a mode as A, B, Select, Start, Up, Down, Left, Right: W was entered first but
  // stands at index 4.
  EXPECT_EQ(modeThree, (std::vector<uint8_t>{keyL, keyK, keyQ, keyE, keyW, keyS, keyA, keyD}));

  // The configuration keeps them.
  saveConfig();
  // The defaults overwrite keyMap, so the keys can only come back through loadConfig.
  applyDefaultSettings();
  loadConfig();
  EXPECT_EQ(std::vector<uint8_t>(keyMap[2], keyMap[2] + 8), modeThree);
}

TEST_F(PadDialogTest, TheLowestKeyDownIsTaken) {
  struct Case {
    std::vector<int> held;
    int pressed;
    const char* shown;
  };
  // The lowest code down is taken, not the key of the event: Left Shift is 42, so it beats Z at 44
  // but loses to Q at 16.
  const Case cases[] = {
      {{keyLeftShift}, keyZ, "Left Shift"},
      {{keyLeftShift}, keyQ, "Q"},
      {{}, 84, "???"},  // a key without a name
  };
  HeadlessDialog& window = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    window.focusControl(upBox);
    host.clearKeys();
    for (int key : c.held) host.setKey(key, true);
    host.setKey(c.pressed, true);
    window.pressKey(upBox, c.pressed);
    EXPECT_EQ(window.text(upBox), c.shown);
    EXPECT_EQ(window.focusedControl(), downBox);
  }
}

TEST_F(PadDialogTest, CancelDropsTheWorkingCopy) {
  HeadlessDialog& window = open();
  window.focusControl(upBox);
  press(window, keyW);
  EXPECT_EQ(window.text(upBox), "W");
  window.click(cancelButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(keyMap[0][4], 200);
  EXPECT_EQ(open().text(upBox), "Up Arrow");
  window.close();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(PadDialogTest, AKeyOnTheWindowItselfAppliesTheWorkingCopy) {
  HeadlessDialog& window = open();
  window.focusControl(upBox);
  press(window, keyW);
  // Control 0 is the window itself, so E is not captured; the W entered before goes to keyMap.
  window.pressKey(0, keyE);
  EXPECT_EQ(keyMap[0][4], keyW);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
