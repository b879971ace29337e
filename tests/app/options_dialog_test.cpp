// The Options window's three switches: what the boxes show, what OK applies
// and what each option then changes.
#include "app/options_dialog.h"

#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "apu/sound_output.h"
#include "core/machine_state.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace optionsDialog;

constexpr int keyLeft = 203, keyRight = 205;
constexpr int leftBit = 6, rightBit = 7;

class OptionsDialogTest : public MachineTest {
 protected:
  HeadlessDialog& open() {
    runCommand(cmdPreferences);
    host.pumpPending();
    return *host.dialogByNumber(124);
  }
  bool padPressed(int bit) const { return (PadBits[0] & (1u << bit)) == 0; }
};

TEST_F(OptionsDialogTest, BoxesShowTheFlagsOfTheStart) {
  runInBackground = true;
  neverHoldOpposite = false;
  soundEnabled = false;
  ASSERT_EQ(startUp(), 0);
  HeadlessDialog& window = open();
  EXPECT_TRUE(window.checked(runInBackgroundBox));
  EXPECT_FALSE(window.checked(neverHoldOppositeBox));
  EXPECT_FALSE(window.checked(enableSoundBox));
}

TEST_F(OptionsDialogTest, OkAppliesEachSwitch) {
  ASSERT_EQ(startUp(), 0);
  HeadlessDialog& window = open();
  window.click(runInBackgroundBox);
  window.click(neverHoldOppositeBox);
  window.click(enableSoundBox);
  window.click(okButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(runInBackground);
  EXPECT_FALSE(neverHoldOpposite);
  EXPECT_FALSE(soundEnabled);

  // Running in the background: losing the focus no longer stops the machine.
  machine.running = true;
  mainWindowProc(WindowMessage{msgKillFocus});
  EXPECT_TRUE(machine.running);
  machine.running = false;
  // Opposite directions both read as pressed.
  host.setKey(keyLeft, true);
  host.setKey(keyRight, true);
  pollPads();
  EXPECT_TRUE(padPressed(leftBit));
  EXPECT_TRUE(padPressed(rightBit));
  // The sound stops at once, and plays again when it is switched back on.
  EXPECT_FALSE(host.soundPlaying());
  open().click(enableSoundBox);
  window.click(okButton);
  EXPECT_TRUE(host.soundPlaying());
}

TEST_F(OptionsDialogTest, CancelKeepsTheFlagsAndTheBoxesAsLeft) {
  ASSERT_EQ(startUp(), 0);
  HeadlessDialog& window = open();
  window.click(enableSoundBox);
  window.click(cancelButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(soundEnabled);
  EXPECT_TRUE(host.soundPlaying());
  // Shown again, the box still shows what the user left; OK applies it.
  EXPECT_FALSE(open().checked(enableSoundBox));
  window.click(okButton);
  EXPECT_FALSE(soundEnabled);
  EXPECT_FALSE(host.soundPlaying());
}

}  // namespace
