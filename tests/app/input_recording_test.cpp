// Input recorded through the desktop's frame loop, with keys pressed between
// frames as a player presses them, and replayed by orvandine-run: the same
// pads give the same last picture, other pads do not.
#include "app/input_recording.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/machine_state.h"
#include "input/movie_player.h"
#include "platform/command_ids.h"
#include "ppu/video_output.h"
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
  // The order matters: startUp() comes before the image is loaded, and the image is copied into
  // the test's folder first because the runner is later given that same copy. Both ASSERTs end
  // only SetUp, but gtest then skips the test body.
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    image = writeFile("demo.nes", readFileBytes(ORVANDINE_BIN_DIR "/demo.nes"));
    ASSERT_EQ(loadImageFile("demo.nes", readFileBytes(image)), 0);
    recordingPath = folder + "/run.txt";
  }

  // Writes the script to a file of its own, so the recording stays as the desktop wrote it. The
  // unnamed ofstream is destroyed at the end of its statement, which closes the file before the
  // runner opens it. The options go ahead of --input and the image.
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
    // The answer has to be in place before the record command at n == 20 asks for a path.
    host.answerOpenPath(recordingPath);
    runForFrames(200, [&](int n) {
      if (n == 20) {
        // An x typed into the file dialog is not pad 1's A.
        host.setKey(keyX, true);
        host.setKey(keyX, false);
        host.command(cmdRecordInput);
      }
      // setKey is called with a bool on every frame, so a key comes up on the first frame its
      // condition fails. Right is down for n 30 to 59, which is 30 frames, and left for n 90 to
      // 96, which is 7.
      host.setKey(rightArrow, n >= 30 && n < 60);
      host.setKey(leftArrow, n >= 90 && n < 97);
      // Single-frame presses 16 frames apart: the first n above 40 with n % 16 == 3 is 51, then
      // 67, 83 and so on. The last one inside the recording is 179.
      host.setKey(keyX, n > 40 && n % 16 == 3);
      host.setKey(keypad4, n >= 100 && n < 140);
      // 180 - 20 gives the 160 recorded frames the tests count on. The last 20 frames are played
      // with no recording running, so they must not show up in the file.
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
  // end[1] is the frame count and end[2] the CRC. The match holds iterators into script, so script
  // must stay alive and unchanged while end is used.
  ASSERT_TRUE(std::regex_search(script, end, std::regex("# frames (\\d+) crc ([0-9A-F]{8})\\n$")))
      << script;
  EXPECT_EQ(end[1], "160");
  // Input lines read "frame pad buttons". Both pads are written as released at frame 0, so a
  // replay starts from a known state.
  EXPECT_NE(script.find("\n0 1 -\n0 2 -\n"), std::string::npos) << script;
  // The x pressed and let go at n == 20 must not leave a pad 1 line at the start of the recording.
  EXPECT_EQ(script.find("\n1 1 "), std::string::npos) << script;
  EXPECT_NE(script.find(" 1 Right\n"), std::string::npos) << script;
  EXPECT_NE(script.find(" 2 Left\n"), std::string::npos) << script;

  // The recording's own last line makes the runner run its frames and check.
  ProgramRun same = replay(script);
  // Status 0 needs the picture to match the CRC in the script; a mismatch gives 1, as the changed
  // script below shows.
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("frames=160 "), std::string::npos) << same.out;
  EXPECT_NE(same.out.find("crc=" + end[2].str()), std::string::npos) << same.out;

  // The ship held right for one frame less ends elsewhere.
  std::smatch right;
  ASSERT_TRUE(std::regex_search(script, right, std::regex("\\n(\\d+) 1 Right\\n")));
  const int pressed = std::stoi(right[1]);
  std::string changed = script;
  // position and length are offsets, so a match made in script also fits the copy. Replacing by
  // length copes with a number that gains a digit, such as 99 becoming 100. Only the press moves;
  // the release stays on its frame.
  changed.replace(right.position(1), right.length(1), std::to_string(pressed + 1));
  ProgramRun other = replay(changed);
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("expected " + end[2].str()), std::string::npos) << other.err;

  // --expect-crc checks whatever the script says, and names both CRCs.
  ProgramRun wrong = replay(script, {"--expect-crc", "0x12345678"});
  EXPECT_EQ(wrong.status, 1);
  // The option is given with 0x, but the message prints the bare eight digits, the same form as in
  // the script.
  EXPECT_NE(wrong.err.find("CRC is " + end[2].str() + ", expected 12345678"), std::string::npos)
      << wrong.err;
  // Another frame count than the recording's checks nothing by itself.
  EXPECT_EQ(replay(script, {"--frames", "100"}).status, 0);
}

TEST_F(InputRecordingTest, AnExactRecordingIsReplayedInTheExactModel) {
  // The timing model is chosen before recordAPlay, because the recording notes it near its top.
  runCommand(cmdExactTiming);
  const std::string script = recordAPlay();
  // The first newline plus one is where the second line starts, so the timing note must be exactly
  // the second line, not just somewhere in the file.
  EXPECT_EQ(script.find("# timing exact\n"), script.find('\n') + 1) << script;
  std::smatch end;
  ASSERT_TRUE(std::regex_search(script, end, std::regex("# frames (\\d+) crc ([0-9A-F]{8})\\n$")))
      << script;
  ProgramRun same = replay(script);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("crc=" + end[2].str()), std::string::npos) << same.out;
  // The option wins over the script's own timing line. The same pads under the other model end on
  // another picture, so the CRC check fails.
  EXPECT_EQ(replay(script, {"--timing", "classic"}).status, 1);
}

// This holds for the text format. A recording to an .fm2 path accepts Load State and is cut back
// instead, as the branch test further down shows.
TEST_F(InputRecordingTest, CommandsThatWouldBreakTheRecordingAreRefused) {
  host.answerOpenPath(recordingPath);
  bool stillRecording = false;
  runForFrames(30, [&](int n) {
    if (n == 2) host.command(cmdRecordInput);
    if (n == 10) host.command(cmdLoadState);
    if (n == 11) host.command(cmdHardReset);
    // Backspace stays down from n 12 to 19, yet only three boxes are expected in all: holding the
    // key must report the refusal once, not on each frame.
    if (n == 12) host.setKey(backspace, true);
    if (n == 20) host.setKey(backspace, false);
    // Sampled inside the loop, one frame before the stop command. After the run the recording has
    // ended and the question could not be answered.
    if (n == 29) stillRecording = recordingInput() && host.menuChecked(cmdRecordInput);
    if (n == 30) host.command(cmdStopRecording);
  });
  EXPECT_TRUE(stillRecording);
  const std::vector<std::string> boxes = boxTexts();
  // An ASSERT, since the lines below index the boxes. They come in the order the commands were
  // given, at n 10, 11 and 12.
  ASSERT_EQ(boxes.size(), 3u);
  // rfind with position 0 can match only at the very start, so this tests a prefix and leaves the
  // rest of the text open.
  EXPECT_EQ(boxes[0].rfind("Load State is off while input is being recorded", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("Hard Reset is off", 0), 0u) << boxes[1];
  EXPECT_EQ(boxes[2].rfind("Rewind is off", 0), 0u) << boxes[2];
  EXPECT_FALSE(host.menuChecked(cmdRecordInput));
  // The 28 frames between the pumps of the two commands.
  EXPECT_NE(readText(recordingPath).find("# frames 28 crc "), std::string::npos)
      << readText(recordingPath);
}

TEST_F(InputRecordingTest, ASoftResetIsRecordedAndReplayed) {
  host.answerOpenPath(recordingPath);
  runForFrames(120, [&](int n) {
    if (n == 5) host.command(cmdRecordInput);
    host.setKey(rightArrow, n >= 10 && n < 40);
    // Recorded frames count from the start at n == 5, so the reset lands on frame 45 - 5 = 40, the
    // number looked for in the script.
    if (n == 45) host.command(cmdSoftReset);
    host.setKey(leftArrow, n >= 60 && n < 70);
    if (n == 110) host.command(cmdStopRecording);
  });
  // front() on an empty list would be undefined, but gtest evaluates the streamed message only
  // when the check fails, and then there is a box.
  EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
  const std::string script = readText(recordingPath);
  EXPECT_NE(script.find("\n40 reset\n"), std::string::npos) << script;
  std::smatch end;
  ASSERT_TRUE(std::regex_search(script, end, std::regex("# frames (\\d+) crc ([0-9A-F]{8})\\n$")));
  ProgramRun same = replay(script);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("crc=" + end[2].str()), std::string::npos) << same.out;
}

TEST_F(InputRecordingTest, StopRecordingCanBeChosenOnlyWhileARecordingRuns) {
  EXPECT_FALSE(host.menuEnabled(cmdStopRecording));
  host.answerOpenPath(recordingPath);
  // No frame runs in this test: recording starts and stops on a machine that stands still, and the
  // menu must follow at once.
  runCommand(cmdRecordInput);
  ASSERT_TRUE(recordingInput());
  EXPECT_TRUE(host.menuEnabled(cmdStopRecording));
  EXPECT_TRUE(host.menuChecked(cmdRecordInput));
  runCommand(cmdStopRecording);
  EXPECT_FALSE(host.menuEnabled(cmdStopRecording));
  EXPECT_FALSE(host.menuChecked(cmdRecordInput));
}

TEST_F(InputRecordingTest, AFileThatCannotBeCreatedIsReported) {
  // The parent folder does not exist, so the file cannot be opened for writing. The failed start
  // must leave no recording running.
  host.answerOpenPath(folder + "/no-such-folder/run.txt");
  runCommand(cmdRecordInput);
  EXPECT_FALSE(recordingInput());
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0].rfind("Couldn't create the input recording", 0), 0u) << boxTexts()[0];
}

// ---- FM2 movies ----

int inputLines(const std::string& movie) {
  int lines = 0;
  // Counts the lines that begin with a bar, which are the movie's frames. "version
  // 3\n|0|a\n|0|b\n" gives 2. A bar on the very first line would not count, as no newline precedes
  // it.
  for (size_t at = movie.find("\n|"); at != std::string::npos; at = movie.find("\n|", at + 1))
    ++lines;
  return lines;
}

// Hands the runner the movie under its own path, so the .fm2 ending is kept, where replay() would
// copy the text into a .txt file.
ProgramRun replayFile(const std::string& path, const std::string& image) {
  return runProgram({ORVANDINE_RUNNER, "--input", path, image}, path + ".stderr");
}

TEST_F(InputRecordingTest, AnFm2RecordingReplaysToTheSamePicture) {
  // The ending of the path selects the movie format. It has to be changed before recordAPlay,
  // which passes recordingPath to the file dialog.
  recordingPath = folder + "/run.fm2";
  const std::string movie = recordAPlay();
  EXPECT_EQ(movie.rfind("version 3\n", 0), 0u) << movie;
  // The leading newline ties each key to the start of a line. Keys whose value is fixed here also
  // end in a newline, so the whole value is checked; the version, checksum and guid values are
  // left open.
  for (const char* key : {"\nemuVersion ", "\nrerecordCount 0\n", "\npalFlag 0\n",
                          "\nromFilename demo\n", "\nromChecksum base64:", "\nguid ",
                          "\nfourscore 0\n", "\nport0 1\n", "\nport1 1\n", "\nport2 0\n"})
    EXPECT_NE(movie.find(key), std::string::npos) << key;
  EXPECT_EQ(inputLines(movie), 160);
  // The fields are the command, pad 1 and pad 2. Right is the first of a pad's eight places and
  // Left the second. The keys for the two pads never overlap, so each line can be found with the
  // other pad idle.
  EXPECT_NE(movie.find("\n|0|R.......|........||\n"), std::string::npos) << movie;
  EXPECT_NE(movie.find("\n|0|........|.L......||\n"), std::string::npos) << movie;
  std::smatch end;
  ASSERT_TRUE(std::regex_search(
      movie, end, std::regex("comment Orvandine: last picture CRC-32 ([0-9A-F]{8}) after 160")));

  ProgramRun same = replayFile(recordingPath, image);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("frames=160 "), std::string::npos) << same.out;
  EXPECT_NE(same.out.find("crc=" + end[1].str()), std::string::npos) << same.out;
}

TEST_F(InputRecordingTest, LoadingAStateWhileRecordingTakesTheMovieBackAndCountsARerecord) {
  recordingPath = folder + "/branch.fm2";
  host.answerOpenPath(recordingPath);
  std::string truncated;
  runForFrames(120, [&](int n) {
    if (n == 5) host.command(cmdRecordInput);
    host.setKey(rightArrow, (n >= 10 && n < 30) || (n >= 60 && n < 70));
    if (n == 25) host.command(cmdSaveState);  // 20 frames recorded by then
    if (n == 50) host.command(cmdLoadState);
    // The file is read while the recording still runs, so the cut and the new count must already
    // be on disk one frame after the load.
    if (n == 51) truncated = readText(recordingPath);
    // Given after the load, so the cut back to frame 20 cannot remove it. It appears in the movie
    // as a line whose command field is 1.
    if (n == 52) host.command(cmdSoftReset);
    host.setKey(keyX, n > 80 && n % 8 == 1);
    if (n == 110) host.command(cmdStopRecording);
  });
  // The 20 frames the state was taken after, and the one played since.
  EXPECT_EQ(inputLines(truncated), 21) << truncated;
  EXPECT_NE(truncated.find("\nrerecordCount 1\n"), std::string::npos) << truncated;
  const std::string movie = readText(recordingPath);
  EXPECT_NE(movie.find("\nrerecordCount 1\n"), std::string::npos);
  // 20 frames up to the saved state, then 110 - 50 = 60 from the load to the stop. The 25 frames
  // played between n 25 and n 50 are gone.
  EXPECT_EQ(inputLines(movie), 20 + 60);
  EXPECT_NE(movie.find("\n|1|"), std::string::npos) << "the soft reset is in the movie";
  EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();

  // The movie, taken back and gone on, still plays to the picture it ended on.
  std::smatch end;
  ASSERT_TRUE(std::regex_search(movie, end, std::regex("CRC-32 ([0-9A-F]{8}) after 80 frames")));
  ProgramRun replayed = replayFile(recordingPath, image);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_NE(replayed.out.find("crc=" + end[1].str()), std::string::npos) << replayed.out;
}

TEST_F(InputRecordingTest, PlayMovieDrivesThePadsToTheRecordedPictureThenGivesThemBack) {
  recordingPath = folder + "/run.fm2";
  const std::string movie = recordAPlay();
  std::smatch end;
  ASSERT_TRUE(std::regex_search(movie, end, std::regex("CRC-32 ([0-9A-F]{8}) after 160")));
  // recordAPlay may have left notices, and front() below must be the movie's first.
  host.clearNotices();

  host.answerOpenPath(recordingPath);
  uint32_t crcAtEnd = 0;
  // The movie plays inside the cmdPlayMovie call, and this handler is the way out of it: it clears
  // machine.running at frame 160. The test for a zero crcAtEnd keeps the picture from being taken
  // twice.
  host.setPumpHandler([&] {
    // The keyboard is not heard while the movie plays.
    host.setKey(leftArrow, true);
    if (movieFramesPlayed() == 160 && crcAtEnd == 0) {
      crcAtEnd = pictureCrc(shownPicture());
      machine.running = false;
    }
  });
  runCommand(cmdPlayMovie);
  // The handler refers to locals and would go on pressing left, so it is removed before the next
  // run.
  host.setPumpHandler(nullptr);
  char expected[16];
  // Eight digits padded with zeros, the form the movie's comment uses; without the padding a CRC
  // with a leading zero would not compare equal.
  std::snprintf(expected, sizeof expected, "%08X", crcAtEnd);
  EXPECT_EQ(expected, end[1].str());
  ASSERT_FALSE(host.notices().empty());
  EXPECT_EQ(host.notices().front(), "Movie run.fm2: frame 0 of 160");
  EXPECT_NE(
      std::find(host.notices().begin(), host.notices().end(), "Movie run.fm2: frame 120 of 160"),
      host.notices().end());

  // One frame more ends it; the pads are the keyboard's again.
  runForFrames(2);
  EXPECT_FALSE(moviePlaying());
  EXPECT_EQ(host.notices().back(), "Movie ended after 160 frames");

  // Another image ends a movie that plays.
  host.answerOpenPath(recordingPath);
  // Stops the machine at the first pump, long before the movie's end, so the movie still counts as
  // playing when the reload comes.
  host.setPumpHandler([&] { machine.running = false; });
  runCommand(cmdPlayMovie);
  host.setPumpHandler(nullptr);
  ASSERT_TRUE(moviePlaying());
  runCommand(cmdReload);
  EXPECT_FALSE(moviePlaying());
}

TEST_F(InputRecordingTest, LoadingAStateStopsAMovieThatPlaysAndSaysWhere) {
  recordingPath = folder + "/run.fm2";
  recordAPlay();
  // Saved before the movie starts, so there is a state to load when it has reached frame 50.
  runCommand(cmdSaveState);
  host.answerOpenPath(recordingPath);
  host.setPumpHandler([&] {
    if (movieFramesPlayed() == 50) machine.running = false;
  });
  runCommand(cmdPlayMovie);
  host.setPumpHandler(nullptr);
  ASSERT_TRUE(moviePlaying());
  host.clearNotices();
  runCommand(cmdLoadState);
  EXPECT_FALSE(moviePlaying());
  ASSERT_FALSE(host.notices().empty());
  EXPECT_EQ(host.notices().back(), "State 0 loaded: movie run.fm2 stopped at frame 50 of 160");
}

TEST_F(InputRecordingTest, AMovieOfAnotherRomWarnsAndPlaysOn) {
  const std::string path = folder + "/other.fm2";
  // A hand-written movie of two idle frames with a checksum that is not the loaded image's.
  std::ofstream(path) << "version 3\nromChecksum base64:AAAAAAAAAAAAAAAAAAAAAA==\n"
                         "|0|........|........||\n|0|........|........||\n";
  host.answerOpenPath(path);
  // Stopping at the first pump keeps the two-frame movie from ending before moviePlaying() is
  // checked.
  host.setPumpHandler([&] { machine.running = false; });
  runCommand(cmdPlayMovie);
  host.setPumpHandler(nullptr);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0].rfind("The movie other.fm2 was made from another ROM", 0), 0u)
      << boxTexts()[0];
  EXPECT_TRUE(moviePlaying());
}

// A clear bit means a held button, counted from A in bit 0 to Right in bit 7. 0xFE clears only bit
// 0 and gives A; 0x3F clears bits 6 and 7 and gives Left Right.
TEST(PadScriptButtons, NamesTheHeldButtonsInTheirOrder) {
  EXPECT_EQ(padScriptButtons(0xFF), "-");
  EXPECT_EQ(padScriptButtons(0xFE), "A");
  EXPECT_EQ(padScriptButtons(0x00), "A B Select Start Up Down Left Right");
  EXPECT_EQ(padScriptButtons(0x3F), "Left Right");
}

}  // namespace
