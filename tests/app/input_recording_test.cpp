// Input recorded through the desktop's frame loop, with keys pressed between
// frames as a player presses them, and replayed by orvandine-run: the same
// pads give the same last picture, other pads do not.
#include "app/input_recording.h"

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"

namespace {

constexpr int keyX = 45;  // pad 1's A in mode One
constexpr int leftArrow = 203;
constexpr int rightArrow = 205;
constexpr int keypad4 = 75;  // pad 2's Left in mode Four
constexpr int backspace = 14;

class InputRecordingTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    image = writeFile("demo.nes", readFileBytes(ORVANDINE_BIN_DIR "/demo.nes"));
    ASSERT_EQ(loadImageFile("demo.nes", readFileBytes(image)), 0);
    recordingPath = folder + "/run.txt";
  }

  ProgramRun replay(const std::string& script, std::vector<std::string> options = {}) {
    const std::string scriptPath = folder + "/replayed.txt";
    std::ofstream(scriptPath) << script;
    std::vector<std::string> command{ORVANDINE_RUNNER};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"--input", scriptPath, image});
    return runProgram(command, folder + "/stderr.txt");
  }

  // Plays 200 frames: recording from frame 20 to frame 180, the ship steered
  // left and right, firing, pad 2 pressed too.
  std::string recordAPlay() {
    host.answerOpenPath(recordingPath);
    runForFrames(200, [&](int n) {
      if (n == 20) {
        // An x typed into the file dialog is not pad 1's A.
        host.setKey(keyX, true);
        host.setKey(keyX, false);
        host.command(cmdRecordInput);
      }
      host.setKey(rightArrow, n >= 30 && n < 60);
      host.setKey(leftArrow, n >= 90 && n < 97);
      host.setKey(keyX, n > 40 && n % 16 == 3);
      host.setKey(keypad4, n >= 100 && n < 140);
      if (n == 180) host.command(cmdStopRecording);
    });
    return readText(recordingPath);
  }

  std::string image;
  std::string recordingPath;
};

TEST_F(InputRecordingTest, ReplayOfARecordingEndsOnTheSamePicture) {
  const std::string script = recordAPlay();
  EXPECT_FALSE(recordingInput());
  std::smatch end;
  ASSERT_TRUE(std::regex_search(script, end, std::regex("# frames (\\d+) crc ([0-9A-F]{8})\\n$")))
      << script;
  EXPECT_EQ(end[1], "160");
  EXPECT_NE(script.find("\n0 1 -\n0 2 -\n"), std::string::npos) << script;
  EXPECT_EQ(script.find("\n1 1 "), std::string::npos) << script;
  EXPECT_NE(script.find(" 1 Right\n"), std::string::npos) << script;
  EXPECT_NE(script.find(" 2 Left\n"), std::string::npos) << script;

  // The recording's own last line makes the runner run its frames and check.
  ProgramRun same = replay(script);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("frames=160 "), std::string::npos) << same.out;
  EXPECT_NE(same.out.find("crc=" + end[2].str()), std::string::npos) << same.out;

  // The ship held right for one frame less ends elsewhere.
  std::smatch right;
  ASSERT_TRUE(std::regex_search(script, right, std::regex("\\n(\\d+) 1 Right\\n")));
  const int pressed = std::stoi(right[1]);
  std::string changed = script;
  changed.replace(right.position(1), right.length(1), std::to_string(pressed + 1));
  ProgramRun other = replay(changed);
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("expected " + end[2].str()), std::string::npos) << other.err;

  // --expect-crc checks whatever the script says, and names both CRCs.
  ProgramRun wrong = replay(script, {"--expect-crc", "0x12345678"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("CRC is " + end[2].str() + ", expected 12345678"), std::string::npos)
      << wrong.err;
  // Another frame count than the recording's checks nothing by itself.
  EXPECT_EQ(replay(script, {"--frames", "100"}).status, 0);
}

TEST_F(InputRecordingTest, AnExactRecordingIsReplayedInTheExactModel) {
  runCommand(cmdExactTiming);
  const std::string script = recordAPlay();
  EXPECT_EQ(script.find("# timing exact\n"), script.find('\n') + 1) << script;
  std::smatch end;
  ASSERT_TRUE(std::regex_search(script, end, std::regex("# frames (\\d+) crc ([0-9A-F]{8})\\n$")))
      << script;
  ProgramRun same = replay(script);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("crc=" + end[2].str()), std::string::npos) << same.out;
  EXPECT_EQ(replay(script, {"--timing", "classic"}).status, 1);
}

TEST_F(InputRecordingTest, CommandsThatWouldBreakTheRecordingAreRefused) {
  host.answerOpenPath(recordingPath);
  bool stillRecording = false;
  runForFrames(30, [&](int n) {
    if (n == 2) host.command(cmdRecordInput);
    if (n == 10) host.command(cmdLoadState);
    if (n == 11) host.command(cmdSoftReset);
    if (n == 12) host.setKey(backspace, true);
    if (n == 20) host.setKey(backspace, false);
    if (n == 29) stillRecording = recordingInput() && host.menuChecked(cmdRecordInput);
    if (n == 30) host.command(cmdStopRecording);
  });
  EXPECT_TRUE(stillRecording);
  const std::vector<std::string> boxes = boxTexts();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].rfind("Load State is off while input is being recorded", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("Soft Reset is off", 0), 0u) << boxes[1];
  EXPECT_EQ(boxes[2].rfind("Rewind is off", 0), 0u) << boxes[2];
  EXPECT_FALSE(host.menuChecked(cmdRecordInput));
  // The 28 frames between the pumps of the two commands.
  EXPECT_NE(readText(recordingPath).find("# frames 28 crc "), std::string::npos)
      << readText(recordingPath);
}

TEST_F(InputRecordingTest, AFileThatCannotBeCreatedIsReported) {
  host.answerOpenPath(folder + "/no-such-folder/run.txt");
  runCommand(cmdRecordInput);
  EXPECT_FALSE(recordingInput());
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0].rfind("Couldn't create the input recording", 0), 0u) << boxTexts()[0];
}

TEST(PadScriptButtons, NamesTheHeldButtonsInTheirOrder) {
  EXPECT_EQ(padScriptButtons(0xFF), "-");
  EXPECT_EQ(padScriptButtons(0xFE), "A");
  EXPECT_EQ(padScriptButtons(0x00), "A B Select Start Up Down Left Right");
  EXPECT_EQ(padScriptButtons(0x3F), "Left Right");
}

}  // namespace
