// Keyboard pads: key sets, the poll, opposite directions, set-up failures,
// the mode menus and key capture.
#include "input/pads.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/bus.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "tests/support/machine_fixture.h"

namespace {

// Tests the pads from key codes to the serial port: host keys and controller buttons go through
// keyMap and padMode into PadBits at each pollPads, and bus reads hand those bits out one by one.
// PadBits has a clear bit for a pressed button, and the enumerators here are both the bit numbers
// and the second index of keyMap. Set-up must come before a poll, since a poll without a working
// keyboard stops the run and releases the buttons. Further tests cover key names, the mode menus
// and whole runs of the frame loop.
enum Button { A, B, Select, Start, Up, Down, Left, Right };

constexpr uint16_t released = 0xFF;
// Pressed buttons clear their bits: pressing({A, Start}) is 0xFF without bits 0 and 3, that is
// 0xF6.
constexpr uint16_t pressing(std::initializer_list<Button> buttons) {
  uint16_t word = released;
  for (Button button : buttons) word &= static_cast<uint16_t>(~(1u << button));
  return word;
}

// Codes of the arrow keys, which modes 0 and 2 use for directions.
constexpr int keyUp = 200, keyDown = 208, keyLeft = 203, keyRight = 205;

class PadTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(initInput(), 0);
  }
  void TearDown() override {
    closeInput();
    MachineTest::TearDown();
  }
  void hold(std::initializer_list<int> keys) {
    host.clearKeys();
    for (int key : keys) host.setKey(key, true);
    pollPads();
  }
};

TEST_F(PadTest, DefaultKeySetsNameTheirKeys) {
  const std::vector<std::vector<std::string>> expected = {
      {"X", "Z", "A", "S", "Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow"},
      {". (Numpad)", "0 (Numpad)", "Q", "Enter (Numpad)", "W", "S", "A", "D"},
      {"S", "A", "[", "]", "Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow"},
      {",", ". (Keyboard)", "K", "L", "8 (Numpad)", "5 (Numpad)", "4 (Numpad)", "6 (Numpad)"},
  };
  for (int mode = 0; mode < 4; ++mode)
    for (int button = 0; button < 8; ++button)
      EXPECT_EQ(keyNames[keyMap[mode][button]], expected[mode][button])
          << "mode " << mode << " button " << button;
  // The two default modes have no key in common, so the pads do not disturb each other.
  EXPECT_EQ(padMode[0], 0);
  EXPECT_EQ(padMode[1], 3);
}

TEST_F(PadTest, EachButtonOfEveryModeReachesItsBit) {
  for (int mode = 0; mode < 4; ++mode) {
    padMode[0] = static_cast<uint8_t>(mode);
    // Pad 2 gets the mirrored mode (3, 2, 1, 0), so the pads are in different modes throughout.
    padMode[1] = static_cast<uint8_t>(3 - mode);
    for (int button = 0; button < 8; ++button) {
      hold({keyMap[mode][button]});
      EXPECT_EQ(PadBits[0] & (1u << button), 0u) << "mode " << mode << " button " << button;
      EXPECT_EQ(PadBits[0] & 0xFF00, 0);
    }
  }
  hold({});
  EXPECT_EQ(PadBits[0], released);
  EXPECT_EQ(PadBits[1], released);
}

TEST_F(PadTest, ModesShareKeysBetweenPads) {
  padMode[0] = 0;
  padMode[1] = 1;
  hold({31});  // S: pad 1's Start in mode 0, pad 2's Down in mode 1
  EXPECT_EQ(PadBits[0], pressing({Start}));
  EXPECT_EQ(PadBits[1], pressing({Down}));
  hold({30, 45});  // A and X: pad 1's Select and A, pad 2's Left
  EXPECT_EQ(PadBits[0], pressing({Select, A}));
  EXPECT_EQ(PadBits[1], pressing({Left}));
}

struct OppositeCase {
  const char* name;
  bool neverHold;
  std::vector<int> keys;
  uint16_t pad1, pad2;
};

TEST_F(PadTest, OppositeDirections) {
  // With the rule on, Left wins over Right and Up over Down, so all four arrows leave these two.
  const uint16_t upLeft = pressing({Up, Left});
  const OppositeCase cases[] = {
      {"left+right, rule on", true, {keyLeft, keyRight}, pressing({Left}), pressing({Left})},
      {"up+down, rule on", true, {keyUp, keyDown}, pressing({Up}), pressing({Up})},
      {"all four, rule on", true, {keyUp, keyDown, keyLeft, keyRight}, upLeft, upLeft},
      // X is A of pad 1 only; S is A of pad 2 and Start of pad 1.
      {"all four and buttons, rule on",
       true,
       {keyUp, keyDown, keyLeft, keyRight, 45, 31},
       pressing({A, Start, Up, Left}),
       pressing({A, Up, Left})},
      {"right+down only, rule on",
       true,
       {keyRight, keyDown},
       pressing({Right, Down}),
       pressing({Right, Down})},
      {"left+right, rule off",
       false,
       {keyLeft, keyRight},
       pressing({Left, Right}),
       pressing({Left, Right})},
      {"all four, rule off",
       false,
       {keyUp, keyDown, keyLeft, keyRight},
       pressing({Up, Down, Left, Right}),
       pressing({Up, Down, Left, Right})},
  };
  padMode[0] = 0;
  padMode[1] = 2;  // the same arrow keys
  for (const OppositeCase& c : cases) {
    neverHoldOpposite = c.neverHold;
    host.clearKeys();
    for (int key : c.keys) host.setKey(key, true);
    pollPads();
    EXPECT_EQ(PadBits[0], c.pad1) << c.name;
    EXPECT_EQ(PadBits[1], c.pad2) << c.name;
  }
}

// Controller buttons as the platform reports them: bit i held = button i.
constexpr uint8_t held(std::initializer_list<Button> buttons) {
  // The opposite sense of pressing(): held({A, Start}) sets bits 0 and 3 and gives 0x09.
  uint8_t bits = 0;
  for (Button button : buttons) bits |= static_cast<uint8_t>(1u << button);
  return bits;
}

// The rule applies to keys and controller taken together: Left on the keyboard and Right on the
// controller leave only Left.
TEST_F(PadTest, ControllersPressTogetherWithTheKeysUnderTheSameRules) {
  const struct {
    const char* name;
    bool neverHold;
    std::vector<int> keys;
    uint8_t controller1, controller2;
    uint16_t pad1, pad2;
  } cases[] = {
      {"controller alone", true, {}, held({A, Start}), 0, pressing({A, Start}), released},
      {"second controller drives pad 2",
       true,
       {},
       0,
       held({B, Down}),
       released,
       pressing({B, Down})},
      {"key and controller add up", true, {45}, held({Select}), 0, pressing({A, Select}), released},
      {"left key and right on the controller, rule on",
       true,
       {keyLeft},
       held({Right}),
       0,
       pressing({Left}),
       released},
      {"up and down on the controller, rule on",
       true,
       {},
       held({Up, Down}),
       0,
       pressing({Up}),
       released},
      {"up and down on the controller, rule off",
       false,
       {},
       held({Up, Down}),
       0,
       pressing({Up, Down}),
       released},
  };
  padMode[0] = 0;
  // Mode 3 uses other keys than mode 0, so the keys held for pad 1 leave pad 2 released.
  padMode[1] = 3;
  for (const auto& c : cases) {
    neverHoldOpposite = c.neverHold;
    // Both controllers are set in every case, so no button is carried over from the case before.
    host.setControllerButtons(0, c.controller1);
    host.setControllerButtons(1, c.controller2);
    host.clearKeys();
    for (int key : c.keys) host.setKey(key, true);
    pollPads();
    EXPECT_EQ(PadBits[0], c.pad1) << c.name;
    EXPECT_EQ(PadBits[1], c.pad2) << c.name;
  }
  // A failed key read lets go of the controllers' buttons too.
  host.setControllerButtons(0, held({A}));
  host.failKeyRead(true);
  pollPads();
  EXPECT_EQ(PadBits[0], released);
}

TEST_F(PadTest, FailedKeyReadStopsTheRunAndReleasesEveryButton) {
  hold({45, keyLeft});
  ASSERT_EQ(PadBits[0], pressing({A, Left}));
  machine.running = true;
  host.failKeyRead(true);
  pollPads();
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(PadBits[0], released);
  EXPECT_EQ(PadBits[1], released);
  EXPECT_TRUE(host.boxes().empty());

  // The host's keys were not touched, so the next good poll finds X and Left again. The poll does
  // not restart the run; the test sets running itself.
  host.failKeyRead(false);
  machine.running = true;
  pollPads();
  EXPECT_TRUE(machine.running);
  EXPECT_EQ(PadBits[0], pressing({A, Left}));
}

TEST_F(PadTest, PollAfterCloseStopsTheRun) {
  closeInput();
  closeInput();  // twice is harmless
  host.setKey(45, true);
  machine.running = true;
  pollPads();
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(PadBits[0], released);
}

// A key pressed and released between two polls reads as pressed at the
// next poll, once; a held key reads as held at every poll.
TEST_F(PadTest, TapsShorterThanAFrameReachThePadOnce) {
  // Starts from a poll with no key down, so a press read later comes from the tap.
  host.clearKeys();
  pollPads();
  host.setKey(keyMap[0][3], true);  // pad 1's Start, down and up again
  host.setKey(keyMap[0][3], false);
  pollPads();
  EXPECT_EQ(PadBits[0], pressing({Start}));
  pollPads();
  EXPECT_EQ(PadBits[0], released);

  host.setKey(keyMap[0][0], true);
  pollPads();
  // The second poll shows that a held key, unlike a tap, is not used up by the first.
  pollPads();
  EXPECT_EQ(PadBits[0], pressing({A}));
  host.setKey(keyMap[0][0], false);
  pollPads();
  EXPECT_EQ(PadBits[0], released);
}

TEST_F(PadTest, CaptureKeyStoresTheLowestPressedCode) {
  uint8_t working[4][8];
  std::memcpy(working, keyMap, sizeof working);
  host.setKey(57, true);   // Space
  host.setKey(211, true);  // Delete
  host.setKey(30, true);   // A
  // Of 57, 211 and 30 the lowest wins, whatever the order they went down in; it goes to mode 2,
  // button 5 of the copy.
  captureKey(working, 2, 5);
  EXPECT_EQ(working[2][5], 30);
  // Putting the old value back lets one compare of all 32 bytes show that no other entry moved.
  working[2][5] = keyMap[2][5];
  EXPECT_EQ(std::memcmp(working, keyMap, sizeof working), 0) << "only one entry changes";

  host.setKey(30, false);
  captureKey(working, 3, 7);
  EXPECT_EQ(working[3][7], 57);

  host.clearKeys();
  captureKey(working, 1, 0);
  EXPECT_EQ(working[1][0], keyMap[1][0]) << "no key pressed: nothing stored";

  host.setKey(16, true);
  host.failKeyRead(true);
  captureKey(working, 1, 0);
  EXPECT_EQ(working[1][0], keyMap[1][0]) << "a failed read stores nothing";
  host.failKeyRead(false);
  captureKey(working, 1, 0);
  EXPECT_EQ(working[1][0], 16);
  EXPECT_EQ(keyMap[1][0], 83) << "the live key map is untouched";
}

TEST(KeyNames, NamedUnnamedAndEmpty) {
  EXPECT_STREQ(keyNames[0], "");
  const std::pair<int, const char*> named[] = {
      {1, "Escape"},
      {11, "0"},
      {12, "- (Keyboard)"},
      {28, "Return"},
      {40, "'"},
      {43, "\\"},
      {55, "* (keypad)"},
      {83, ". (Numpad)"},
      {87, "F11"},
      {88, "F12"},
      {144, "Previous Track"},
      {156, "Enter (Numpad)"},
      {181, "/ (Numpad)"},
      {183, "SysRq"},
      {197, "Pause"},
      {211, "Delete"},
      {222, "Power Button"},
      {237, "Media Select"},
  };
  for (const auto& [code, name] : named) EXPECT_STREQ(keyNames[code], name) << code;
  for (int code : {41, 84, 85, 86, 89, 143, 155, 158, 163, 177, 198, 202, 212, 228, 238, 255})
    EXPECT_STREQ(keyNames[code], "???") << code;
  int unnamed = 0;
  for (const char* name : keyNames) unnamed += std::string(name) == "???";
  // All 256 entries less the empty name at 0 and 124 named keys leave 131.
  EXPECT_EQ(unnamed, 256 - 1 - 124);
}

// The step number is also the code initInput must return.
struct FailingKeyboardStep {
  int step;
  const char* message;
};

// Leaves initInput to the test, because the failure has to be set before it runs.
class InputSetUp : public MachineTest, public ::testing::WithParamInterface<FailingKeyboardStep> {};

TEST_P(InputSetUp, FailingStepShowsItsMessageAndReturnsItsCode) {
  const FailingKeyboardStep& failing = GetParam();
  host.failKeyboardStep(failing.step);
  EXPECT_EQ(initInput(), failing.step);
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, failing.message);
  EXPECT_EQ(host.boxes()[0].caption, "Orvandine");
  closeInput();
  // A keyboard that was never set up reads nothing.
  machine.running = true;
  pollPads();
  EXPECT_FALSE(machine.running);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InputSetUp,
    ::testing::Values(FailingKeyboardStep{1, "Could Not create DInput"},
                      FailingKeyboardStep{2, "Could Not create DInput's Device"},
                      FailingKeyboardStep{3, "huh? Couldn't set data format"},
                      FailingKeyboardStep{5, "Couldn't Acquire dinput device"}));

TEST(InputClose, WithoutSetUpIsHarmless) {
  closeInput();
  closeInput();
  SUCCEED();
}

// Indexed by mode. Pad 1's items are not in numeric order: mode 2 is 40024 and mode 3 is 40023, so
// the mode can't be worked out by subtraction.
constexpr int padOneItems[4] = {40021, 40022, 40024, 40023};
constexpr int padTwoItems[4] = {40025, 40026, 40027, 40028};

class PadModeMenus : public MachineTest {
 protected:
  // Checks all four items, so a mark left on the old mode fails as well as one missing on the new.
  void expectChecks(int pad, int mode) {
    const int* items = pad == 0 ? padOneItems : padTwoItems;
    for (int m = 0; m < 4; ++m)
      EXPECT_EQ(host.menuChecked(items[m]), m == mode) << "pad " << pad << " item " << items[m];
  }
};

TEST_F(PadModeMenus, StartUpChecksTheConfiguredModes) {
  // Set before startUp, which takes the marks from padMode.
  padMode[0] = 2;
  padMode[1] = 1;
  ASSERT_EQ(startUp(), 0);
  expectChecks(0, 2);
  expectChecks(1, 1);
}

TEST_F(PadModeMenus, EveryMenuCommandMovesTheCheckMark) {
  ASSERT_EQ(startUp(), 0);
  expectChecks(0, 0);
  expectChecks(1, 3);
  const struct {
    int command, pad, mode;
  } commands[] = {
      {40023, 0, 3}, {40022, 0, 1}, {40024, 0, 2}, {40021, 0, 0},
      {40025, 1, 0}, {40027, 1, 2}, {40026, 1, 1}, {40028, 1, 3},
  };
  // Each command picks a mode its pad is not in, starting from 0 and 3, so the mark has to move
  // each time.
  for (const auto& c : commands) {
    host.command(c.command);
    host.pumpPending();
    EXPECT_EQ(padMode[c.pad], c.mode) << c.command;
    expectChecks(c.pad, c.mode);
  }
  expectChecks(0, 0);
}

TEST_F(PadModeMenus, ModeIsTakenModuloFour) {
  ASSERT_EQ(startUp(), 0);
  // 6 leaves 2, so pad 2's third item is checked while pad 1 keeps its mode.
  setPadMode(1, 6);
  EXPECT_EQ(padMode[1], 2);
  expectChecks(1, 2);
  expectChecks(0, 0);
}

// ---------------------------------------------------------------- the serial port

std::vector<uint8_t> serialReads(uint16_t port, int count) {
  std::vector<uint8_t> reads;
  // With the strobe low a read moves the pad on to its next button, so the order and number of
  // calls matter.
  for (int i = 0; i < count; ++i) reads.push_back(busRead(port));
  return reads;
}

TEST_F(PadTest, StrobedReadsHandOutTheButtonsInOrder) {
  padMode[0] = 0;
  padMode[1] = 3;
  hold({45, keyUp, 51, 77});  // pad 1: A, Up; pad 2: A, Right
  // busWrite takes the value first. Writing 1 and then 0 starts the reads over at A.
  busWrite(1, 0x4016);
  busWrite(0, 0x4016);
  // Bit 0 is 1 for a pressed button, on top of a constant 0x40. A and Up are buttons 0 and 4, so
  // reads 1 and 5 give 0x41.
  EXPECT_EQ(serialReads(0x4016, 8),
            (std::vector<uint8_t>{0x41, 0x40, 0x40, 0x40, 0x41, 0x40, 0x40, 0x40}));
  EXPECT_EQ(serialReads(0x4017, 8),
            (std::vector<uint8_t>{0x41, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x41}));

  // A new strobe starts both pads over; the pads count their reads apart.
  hold({44, 30, keyDown, keyRight});  // pad 1: B, Select, Down, Right
  busWrite(1, 0x4016);
  busWrite(0, 0x4016);
  EXPECT_EQ(busRead(0x4016), 0x40);
  EXPECT_EQ(busRead(0x4016), 0x41);
  // Read between pad 1's second and third button: pad 2 is at its own A, and pad 1 then goes on
  // with Select.
  EXPECT_EQ(busRead(0x4017), 0x40);
  EXPECT_EQ(serialReads(0x4016, 6), (std::vector<uint8_t>{0x41, 0x40, 0x40, 0x41, 0x40, 0x41}));
}

TEST_F(PadTest, HeldStrobeKeepsReadingButtonA) {
  hold({45});
  busWrite(1, 0x4016);
  EXPECT_EQ(serialReads(0x4016, 4), (std::vector<uint8_t>(4, 0x41)));
  // A change of keys while the strobe is high shows at the next read, so the reads follow the
  // latest poll.
  hold({44});
  EXPECT_EQ(serialReads(0x4016, 4), (std::vector<uint8_t>(4, 0x40)));
  busWrite(0, 0x4016);
  // B comes second here, so the eight reads under the strobe did not advance the pad.
  EXPECT_EQ(serialReads(0x4016, 2), (std::vector<uint8_t>{0x40, 0x41}));
}

// ---------------------------------------------------------------- polls during a run

class PadRunTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    // The program jumps to itself for ever, so a run ends only when running is cleared.
    ImageBuilder image(2, 1);
    image.code(0xC000, {0x4C, 0x00, 0xC0}).resetVector(0xC000);  // jmp $C000
    ASSERT_EQ(loadImageFile("spin.nes", image.bytes()), 0);
  }
  // Runs as the Run command does; returns the frames shown.
  int run(int stopAfter, std::function<void(int)> atFrame = nullptr) {
    int frames = 0;
    host.setPumpHandler([&] {
      ++frames;
      if (atFrame) atFrame(frames);
      if (frames >= stopAfter) machine.running = false;
    });
    // The host's count goes on across runs, so the difference is this run's frames.
    int before = host.presentCount();
    machine.running = true;
    runLoop();
    // The handler refers to locals of this call and must be gone before they are.
    host.setPumpHandler(nullptr);
    return host.presentCount() - before;
  }
};

TEST_F(PadRunTest, FailedReadAtTheStartKeepsTheRunFromStarting) {
  host.failKeyRead(true);
  // No frame is shown, so the keyboard is read before the first one.
  EXPECT_EQ(run(5), 0);
  EXPECT_FALSE(machine.running);
  host.failKeyRead(false);
  EXPECT_EQ(run(5), 5);
}

TEST_F(PadRunTest, FailedReadDuringARunStopsItAfterThatFrame) {
  host.setKey(45, true);
  // 100 is only a limit that ends the loop if the failed read does not.
  int shown = run(100, [&](int frame) {
    if (frame == 2) host.failKeyRead(true);  // the poll of frame 3 fails
  });
  EXPECT_EQ(shown, 3);
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(PadBits[0], released);
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(PadRunTest, EveryFrameEndsWithAPoll) {
  std::vector<uint16_t> seen;
  run(4, [&](int frame) {
    // Recorded before the keys change, so a key set in frame 1 appears in frame 2: nothing, X,
    // Left, nothing.
    seen.push_back(PadBits[0]);
    host.clearKeys();
    if (frame == 1) host.setKey(45, true);
    if (frame == 2) host.setKey(keyLeft, true);
  });
  EXPECT_EQ(seen, (std::vector<uint16_t>{released, pressing({A}), pressing({Left}), released}));
}

}  // namespace
