// Run control, the TV system, save slots, tool windows and the messages of
// the main window, driven as the user drives them: commands and window
// messages arriving between frames.
#include "app/main_window.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "app/shell.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/machine_state.h"
#include "core/tv_system.h"
#include "platform/command_ids.h"
#include "state/save_slot.h"
#include "tests/support/machine_fixture.h"
#include "tools/companion_link.h"

namespace {

namespace fs = std::filesystem;

// An NROM image whose reset code spins in place.
std::vector<uint8_t> spinningImage() {
  // The three bytes are JMP $8000, a jump to itself, and all three vectors point there too. The
  // processor never leaves that address, so frames pass until a test stops the run.
  return ImageBuilder(2, 1)
      .code(0x8000, {0x4C, 0x00, 0x80})
      .vectors(0x8000, 0x8000, 0x8000)
      .bytes();
}

class MainWindowTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }

  // Runs `actions[i]` at the end of frame i + 1 (inside the frame loop's
  // message pump), then stops the machine with the Stop command.
  void duringFrames(std::vector<std::function<void()>> actions) {
    frames = 0;
    // The actions are captured by value, because the handler is called long after this function
    // has returned. It also stays installed after the run, and frames keeps counting if the
    // machine is started again.
    host.setPumpHandler([this, actions] {
      ++frames;
      if (frames <= static_cast<int>(actions.size())) {
        // An empty entry just lets a frame pass; calling an empty std::function would throw.
        if (actions[frames - 1]) actions[frames - 1]();
      } else {
        // With N actions that stop nothing, the Stop command comes at frame N + 1, so two actions
        // give frames == 3.
        runCommand(40004);
      }
    });
  }

  void command(int number) { runCommand(number); }
  int frames = 0;
};

TEST_F(MainWindowTest, RunWithoutImageStopsAtOnce) {
  // A title the program would not set itself, so the check below proves that the refused run wrote
  // it.
  host.setTitle("something else");
  command(40003);
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(host.title(), "Orvandine");
}

TEST_F(MainWindowTest, RunUntilStopThenTitleReturns) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  // The third action stops the run itself. A count of 3 shows that no further frame follows a
  // Stop; otherwise the handler would have reached 4.
  duringFrames({nullptr, nullptr, [] { runCommand(40004); }});
  command(40003);
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(host.title(), "Orvandine");
}

TEST_F(MainWindowTest, ToggleStopsARunningMachineAndStartsAStoppedOne) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  // The first toggle, below, starts the run; this one arrives inside it at frame 1 and must end it
  // there.
  duringFrames({[] { runCommand(40042); }});
  command(40042);
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(frames, 1);
}

TEST_F(MainWindowTest, NestedRunReturnsAtOnce) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  // Starts at -1, so an action that never ran cannot pass for a nested run that returned at once.
  int framesAfterNestedRun = -1;
  duringFrames({[&] {
                  runCommand(40003);
                  framesAfterNestedRun = frames;
                },
                nullptr});
  command(40003);
  EXPECT_EQ(framesAfterNestedRun, 1);  // no frame ran inside the nested command
  // Two actions, then Stop at frame 3: the outer run went on undisturbed after the nested command.
  EXPECT_EQ(frames, 3);
}

struct FocusCase {
  bool runInBackground;
  bool runningAfterFocusLoss;
};

class FocusLoss : public MainWindowTest, public ::testing::WithParamInterface<FocusCase> {};

// Without background running, the focus loss ends the run at frame 1, and the returning focus
// starts it again from inside mainWindowProc. The handler is still installed, passes frames 2 and
// 3 and stops at 4. With background running, the first run goes straight on to 4.
TEST_P(FocusLoss, StopsUnlessRunInBackgroundAndResumesOnFocus) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  runInBackground = GetParam().runInBackground;
  bool runningAfterLoss = false;
  duringFrames({[&] {
                  mainWindowProc(WindowMessage{msgKillFocus});
                  runningAfterLoss = machine.running;
                },
                nullptr, nullptr});
  command(40003);
  EXPECT_EQ(runningAfterLoss, GetParam().runningAfterFocusLoss);
  // Holds in both cases: the loss notes that the machine was running even when it does not stop
  // it. The focus message relies on this to know whether to resume.
  EXPECT_EQ(savedRunning, true);
  int framesBefore = frames;
  if (!GetParam().runInBackground) {
    EXPECT_EQ(framesBefore, 1);
    // Focus back: the machine runs again until the pump handler stops it.
    mainWindowProc(WindowMessage{msgSetFocus});
    EXPECT_GT(frames, framesBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(RunInBackground, FocusLoss,
                         ::testing::Values(FocusCase{false, false}, FocusCase{true, true}));

TEST_F(MainWindowTest, PalWhileRunningRestartsInPalAndResizes) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  bool palDuringLaterFrame = false;
  // The switch comes at frame 1 and is looked at in frame 2. Stop follows at 3, so the restart
  // happened within the same Run command and did not end it.
  duringFrames({[] { runCommand(40030); }, [&] { palDuringLaterFrame = tvSystem() == tvPal; }});
  command(40003);
  EXPECT_TRUE(palDuringLaterFrame);
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(host.menuChecked(40030));
  EXPECT_FALSE(host.menuChecked(40029));
  // The window follows the TV system and the scale together: 240 lines for PAL, 480 at x2, and 448
  // = 2 * 224 after the change back, which keeps the scale.
  EXPECT_EQ(host.clientRect().height(), 240);
  command(40051);  // x2
  EXPECT_EQ(host.clientRect().width(), 512);
  EXPECT_EQ(host.clientRect().height(), 480);
  command(40029);
  EXPECT_EQ(host.clientRect().height(), 448);
}

TEST_F(MainWindowTest, DroppedFileWhileRunningKeepsRunningTheNewImage) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  std::string second = writeFile("second.nes", spinningImage());
  bool ranSecond = false;
  // The drop is only queued at frame 1 and is handled by the time frame 2's action looks at the
  // path. Reaching frame 4, three actions and the Stop, shows that the load did not end the run.
  duringFrames({[&] { host.dropFile(second); },
                [&] { ranSecond = std::string(imagePath) == second; }, nullptr});
  command(40003);
  EXPECT_TRUE(ranSecond);
  EXPECT_TRUE(machine.imageLoaded);
  EXPECT_EQ(frames, 4);
}

// A refused image leaves no trace of the game before it: the title shows no
// frame rate, and nothing is named after the image that did not load.
TEST_F(MainWindowTest, ARefusedImageLeavesNoFrameRateAndNoNameBehind) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  // Three PRG banks: "PrgRom is not a multiple of 2, do you want to continue", answered No.
  const std::string refused = writeFile("refused.nes", ImageBuilder(3, 1).bytes());
  // 69 empty frames and then the drop at frame 70, so that a game has been playing for a while
  // before the refused image replaces it.
  std::vector<std::function<void()>> actions(70);
  actions.back() = [&] { host.dropFile(refused); };
  duringFrames(actions);
  command(40003);
  ASSERT_FALSE(machine.imageLoaded);
  EXPECT_EQ(host.title(), "Orvandine");
  host.clearBoxes();
  runCommand(cmdScreenshot);
  runCommand(cmdSaveState);
  // With no image loaded, Save State must not even create its folder.
  EXPECT_FALSE(fs::exists(folder + "/states"));
  // directory_iterator throws when the folder is missing, so the loop also needs the screenshots
  // folder to exist.
  for (const auto& entry : fs::directory_iterator(folder + "/screenshots"))
    EXPECT_EQ(entry.path().filename().string().find("refused"), std::string::npos) << entry.path();
}

// Cut to the size an image path may have, the dropped path would name
// another file, and that one would open: it is refused instead.
TEST_F(MainWindowTest, ADroppedPathTooLongForTheImagePathIsRefused) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  const std::string loaded = imagePath;
  std::string cut = folder + "/";
  // Fills the path up to the longest that fits, one place being kept for the terminating zero.
  // With a size of 100 and a folder part of 20 characters, 79 are added to make 99. The folder
  // part must be shorter than the limit, or the unsigned subtraction wraps round.
  cut += std::string(imagePathSize - 1 - cut.size(), 'x');
  // A valid image waits under the shortened name, so a path cut to size would load it and change
  // imagePath instead of failing unnoticed.
  writeFileBytes(cut, ImageBuilder(1, 1).bytes());
  const std::string dropped = cut + "-the rest.nes";
  host.dropFile(dropped);
  // The dropped file arrives as a message, so nothing happens until the pump runs.
  host.pumpPending();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"The image path is too long: " + dropped});
  EXPECT_EQ(std::string(imagePath), loaded);
  EXPECT_TRUE(machine.imageLoaded);
}

TEST_F(MainWindowTest, StopAfterALoadDuringTheRunStaysStopped) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  duringFrames({[] { runCommand(40059); }});  // reload: a hard reset asks for a restart
  command(40003);
  // Reload at frame 1, Stop at frame 2. A restart request outliving the Stop would run more frames
  // and raise the count.
  EXPECT_EQ(frames, 2);
  EXPECT_FALSE(machine.running);
}

TEST_F(MainWindowTest, BadModeIsRefused) {
  switchMode(2);
  ASSERT_EQ(boxTexts(), std::vector<std::string>{"Bad mode (switchMode)"});
}

TEST_F(MainWindowTest, SlotNineChecksItsItemAndUnchecksThePrevious) {
  // Command numbers do not follow the slots: 40035 is slot 2 but 40032 is slot 9. Subtracting
  // 40033 would suit the first and give -1 for the second.
  command(40035);
  EXPECT_EQ(saveSlot, 2);
  EXPECT_TRUE(host.menuChecked(40035));
  command(40032);
  EXPECT_EQ(saveSlot, 9);
  EXPECT_TRUE(host.menuChecked(40032));
  EXPECT_FALSE(host.menuChecked(40035));
  EXPECT_FALSE(host.menuChecked(40033));
}

// Pairs a menu command with the number of the dialog it must show.
struct ToolCommand {
  int command;
  int dialog;
};

class ToolWindowCommand : public MainWindowTest,
                          public ::testing::WithParamInterface<ToolCommand> {};

TEST_P(ToolWindowCommand, ShowsTheWindowAndSendsItFocus) {
  HeadlessDialog* dialog = host.dialogByNumber(GetParam().dialog);
  // An ASSERT, because the pointer is used in the lines below.
  ASSERT_NE(dialog, nullptr);
  command(GetParam().command);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->focusMessages, 0);  // posted, arrives with the next pump
  host.pumpPending();
  EXPECT_EQ(dialog->focusMessages, 1);
  command(GetParam().command);  // already visible: only focus again
  host.pumpPending();
  EXPECT_EQ(dialog->focusMessages, 2);
}

INSTANTIATE_TEST_SUITE_P(Menu, ToolWindowCommand,
                         ::testing::Values(ToolCommand{40046, 124}, ToolCommand{40020, 117},
                                           ToolCommand{40057, 127}, ToolCommand{40043, 119},
                                           ToolCommand{40006, 109}, ToolCommand{40007, 108},
                                           ToolCommand{40008, 106}, ToolCommand{40011, 107},
                                           ToolCommand{40053, 126}, ToolCommand{40005, 101},
                                           ToolCommand{40009, 105}, ToolCommand{40010, 110}));

TEST_F(MainWindowTest, ConfigurePadChangesNoInputMode) {
  // Compared with its own earlier value, so the test does not depend on which mode is set at the
  // start.
  bool pad1Mode0 = host.menuChecked(40021);
  command(40020);
  EXPECT_EQ(host.menuChecked(40021), pad1Mode0);
}

TEST_F(MainWindowTest, GameControllersItemOpensTheDialogAndTheRunGoesOn) {
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  bool runningAfter = false;
  duringFrames({[&] {
    command(40193);
    runningAfter = machine.running;
  }});
  command(40003);
  EXPECT_EQ(host.controllerDialogs(), 1);
  EXPECT_TRUE(runningAfter);
  // One action and then the Stop at frame 2: opening the dialog cost the run nothing.
  EXPECT_EQ(frames, 2);
}

TEST_F(MainWindowTest, CompanionAnnouncementNeedsLowByteTwo) {
  suiteWindow = 0;
  WindowMessage message{msgCompanion};
  // Only the low byte of wParam decides: 0x133 ends in 0x33 and is ignored, while 0x132 ends in
  // 0x32, the character '2', and is taken although the byte above it is 1. lParam then becomes the
  // window.
  message.wParam = 0x133;
  message.lParam = 77;
  mainWindowProc(message);
  EXPECT_EQ(suiteWindow, 0u);
  message.wParam = 0x132;
  mainWindowProc(message);
  EXPECT_EQ(suiteWindow, 77u);
}

TEST_F(MainWindowTest, BatterySaveWithoutWorkRamSaysSo) {
  command(40012);
  ASSERT_EQ(boxTexts(), std::vector<std::string>{"No wram to save"});
  ASSERT_EQ(loadImageFile("spin.nes", spinningImage()), 0);
  // Set after the load, so that the load cannot overwrite it. The box from the try without an
  // image is still listed, hence two in all.
  imageInfo.sramSize = 0;
  command(40012);
  EXPECT_EQ(boxTexts().size(), 2u);
}

TEST_F(MainWindowTest, CloseStopsEverythingAndQuits) {
  machine.running = true;
  // Both are set by hand, with no run going on. Closing has to drop the restart request as well as
  // the running flag, or the machine could be started again.
  machine.statusFlags |= restartRequest;
  mainWindowProc(WindowMessage{msgClose});
  EXPECT_FALSE(machine.running);
  EXPECT_FALSE(machine.statusFlags & restartRequest);
  EXPECT_TRUE(host.dialogs().empty());
  mainWindowProc(WindowMessage{msgDestroy});  // harmless a second time
}

}  // namespace
