// orvandine-run from the outside: options, its one output line, the files it
// writes, pads from a script, save states, header questions, and pictures of
// our own images and of the public test images compared by CRC.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "cart/cheat_codes.h"
#include "tests/support/archive_writer.h"
#include "tests/support/fifo.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/patch_builders.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

// The numbers of the runner's one output line beside what ProgramRun holds. They keep their
// starting values when that line did not appear alone, so frames tells a run that printed no line
// (-1) from one that reported no frames (0).
struct RunnerResult : ProgramRun {
  // From the output line.
  int frames = -1;
  // 1 once an undefined opcode was met, 0 if none was; -1 means the line was not there to read.
  int badop = -1;
  uint32_t crc = 0;
};

std::string videoRom(const std::string& name) { return testRom(name); }

// Gives each test a temporary folder for the images, scripts and outputs it makes. Tests call
// run() to start the real program and then look at its status, its two output streams and the
// files it left behind.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be an array that can be changed
    // and not a pointer to a literal.
    char pattern[] = "/tmp/orvandine-runner-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code form does not throw, so a folder that cannot be removed does not turn a
    // passed test into a failed one.
    fs::remove_all(folder, ignored);
    // These paths lie outside the folder, such as states kept beside the program. remove takes a
    // file or an empty folder, and a path that was never made is no error.
    for (const std::string& path : cleanup) fs::remove(path, ignored);
  }

  std::string file(const std::string& name) const { return folder + "/" + name; }

  // Runs the program with these arguments and takes its output line apart. A line that does not
  // match is not a failure here, because many tests expect a run that prints none; they check
  // status, err or frames themselves.
  RunnerResult run(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{ORVANDINE_RUNNER};
    command.insert(command.end(), arguments.begin(), arguments.end());
    RunnerResult result;
    // Only the base part is assigned, so the -1 defaults of the derived fields stay until the line
    // has been matched.
    static_cast<ProgramRun&>(result) = runProgram(command, file("stderr.txt"));
    std::smatch match;
    // regex_match wants the whole of standard output to be this one line. With a "break:" line in
    // front of it the numbers stay unset, which is why the break tests read result.out themselves.
    // The expression is static so that it is compiled once.
    static const std::regex line(
        R"(^frames=(\d+) ms=\d+ fps=\d+ badop=([01]) crc=([0-9A-F]{8})\n$)");
    if (std::regex_match(result.out, match, line)) {
      result.frames = std::stoi(match[1]);
      result.badop = std::stoi(match[2]);
      // Exactly eight hexadecimal digits were matched, so the value fits 32 bits and stoul cannot
      // fail on it.
      result.crc = static_cast<uint32_t>(std::stoul(match[3], nullptr, 16));
    }
    return result;
  }

  std::string folder;
  std::vector<std::string> cleanup;
};

// CRC-32 of a picture of one colour, as the runner computes it.
uint32_t plainPictureCrc(uint32_t pixel) {
  // 256 by 240 pixels of four bytes each, 245760 bytes in all.
  std::vector<uint8_t> bytes(256 * 240 * 4);
  // The lowest byte goes first: 0x0FD7FF becomes FF D7 0F 00, that is blue, green, red and a zero
  // byte. The order matters, since the CRC is taken over the bytes.
  for (size_t i = 0; i < bytes.size(); i += 4)
    for (int b = 0; b < 4; ++b) bytes[i + b] = static_cast<uint8_t>(pixel >> (8 * b));
  return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// A decoded picture: three bytes a pixel in the order red, green, blue, row after row without
// padding.
struct Png {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Uses libpng's simplified interface, whose steps have a fixed order: begin reads the header, the
// caller then picks the output format, and finish decodes into the caller's buffer. False means
// the file could not be opened or decoded.
bool readPng(const std::string& path, Png& png) {
  // The structure must be zeroed and carry the version before libpng is called with it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set before the buffer is sized, because PNG_IMAGE_SIZE works out the bytes from the format.
  // Three channels for 256 by 240 pixels give 184320 bytes.
  image.format = PNG_FORMAT_RGB;
  png.width = image.width;
  png.height = image.height;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which the pixel loops of the tests rely on.
  return png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) != 0;
}

// Reads a number stored low byte first, as WAV headers hold it. Nothing checks the range, so
// callers make sure of the size first.
uint32_t le16(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}
// Joins two 16-bit halves, the low one first: 44 AC 00 00 gives 0xAC44, which is 44100.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

TEST_F(RunnerTest, MistakesOnTheCommandLineShowTheUsage) {
  // Each row breaks one rule. 12345G78 has the right length but a letter that is no hexadecimal
  // digit, 123456789 is one digit too long for 32 bits, and 0x is a prefix with nothing after it.
  // Two rows end in an option whose value is missing.
  const std::vector<std::vector<std::string>> mistakes = {
      {},
      {"--frames", "many", videoRom("backdrop.nes")},
      {"--frames", "-3", videoRom("backdrop.nes")},
      {"--bogus", videoRom("backdrop.nes")},
      {"--answer", "maybe", videoRom("backdrop.nes")},
      {"--save-state", "10", videoRom("backdrop.nes")},
      {videoRom("backdrop.nes"), "--screenshot"},
      {videoRom("backdrop.nes"), videoRom("bad_opcode.nes")},
      {"--expect-crc", "12345G78", videoRom("backdrop.nes")},
      {"--expect-crc", "123456789", videoRom("backdrop.nes")},
      {"--expect-crc", "0x", videoRom("backdrop.nes")},
      {"--timing", "fast", videoRom("backdrop.nes")},
      {"--timing"},
  };
  for (const auto& arguments : mistakes) {
    RunnerResult result = run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("usage: orvandine-run"), std::string::npos) << result.err;
    // Nothing may reach standard output, where a script would look for the result line.
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(RunnerTest, HelpIsTheUsageOnStandardOutput) {
  for (const char* asked : {"--help", "-h"}) {
    RunnerResult result = run({asked});
    EXPECT_EQ(result.status, 0) << asked;
    // rfind with position 0 can only match at the very start, so this asks whether the text begins
    // with the usage.
    EXPECT_EQ(result.out.rfind("usage: orvandine-run", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("  --home DIR"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

// At the console's own speed: 60 frames a second in NTSC, 50 in PAL, counted
// from the first frame (which waits for the pacing clock's next whole second).
TEST_F(RunnerTest, RealTimeRunsAtTheConsolesOwnFrameRate) {
  const std::regex rate(R"( fps=(\d+) )");
  // The first frame only starts the clock: 121 frames span 120 intervals, two seconds at 60 a
  // second, and 101 frames span 100 intervals, two seconds at 50.
  for (const auto& [system, frames, perSecond] :
       {std::tuple{"--ntsc", "121", "60"}, std::tuple{"--pal", "101", "50"}}) {
    RunnerResult result = run({"--realtime", system, "--frames", frames, ORVANDINE_DEMO});
    ASSERT_EQ(result.status, 0) << result.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.out, match, rate)) << result.out;
    EXPECT_EQ(match[1], perSecond) << system << ": " << result.out;
  }
}

// --home keeps the files of each image in a folder of the user's choosing, so
// that runs of a battery game are independent of each other and of the program's.
TEST_F(RunnerTest, HomeKeepsTheSideFilesApart) {
  // The process id keeps the name from meeting a state left beside the program by another run,
  // which would upset the check of that path below.
  const std::string name = "home_" + std::to_string(getpid());
  const std::string image = file(name + ".nes");
  fs::copy_file(videoRom("frame_counter.nes"), image);
  // Where the state would go without --home: the states folder next to the program, with the
  // image's name, then .ss and the slot number, then .orv.
  const fs::path beside = fs::path(ORVANDINE_RUNNER).parent_path() / "states" / (name + ".ss2.orv");
  for (const char* home : {"first", "second"}) fs::create_directory(file(home));

  RunnerResult saved = run({"--home", file("first"), "--frames", "10", "--save-state", "2", image});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_TRUE(fs::exists(file("first/states/" + name + ".ss2.orv")));
  EXPECT_FALSE(fs::exists(beside));
  // The same image and slot with another home must find nothing, and the message must name the
  // path inside that second home.
  RunnerResult elsewhere = run({"--home", file("second"), "--load-state", "2", image});
  EXPECT_EQ(elsewhere.status, 1);
  EXPECT_NE(elsewhere.err.find(file("second/states/" + name + ".ss2.orv")), std::string::npos)
      << elsewhere.err;
  // Loading from the first home still works, so the refusal above came from the folder and not
  // from the image or the state.
  EXPECT_EQ(run({"--home", file("first"), "--load-state", "2", image}).status, 0);

  // This folder was never created. A home that is not there is refused with a message of its own.
  RunnerResult missing = run({"--home", file("nowhere"), image});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("--home " + file("nowhere") + ": there is no such folder"),
            std::string::npos)
      << missing.err;
}

TEST_F(RunnerTest, AnImageThatDoesNotLoadFailsWithItsMessage) {
  RunnerResult missing = run({file("missing.nes")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("could not load " + file("missing.nes")), std::string::npos)
      << missing.err;
  // A failed load still prints the output line, with no frames; a refused pad script, by contrast,
  // prints no line at all.
  EXPECT_EQ(missing.frames, 0);

  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // runner starts.
  std::ofstream(file("junk.nes")) << "this is not an image";
  RunnerResult junk = run({file("junk.nes")});
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.err.find("message: Invalid Header\n"), std::string::npos) << junk.err;
}

TEST_F(RunnerTest, AnImageThatCannotBeOpenedSaysWhy) {
  // Opening and closing without writing leaves a file of zero bytes.
  std::ofstream(file("empty.nes")).close();
  fs::create_directory(file("folder.nes"));
  // Nobody writes to this pipe. An ordinary open for reading would wait for a writer, so the
  // runner has to look at the kind of file first.
  const Fifo pipe(file("pipe.nes"));
  ASSERT_TRUE(pipe.made());
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {file("missing.nes"), "there is no such file"},
      {file("empty.nes"), "the file is empty"},
      {file("folder.nes"), "it is a folder, not a file"},
      {pipe.path(), "it is a pipe (FIFO), not a regular file"},
  };
  for (const auto& c : cases) {
    RunnerResult result = run({c.path});
    EXPECT_EQ(result.status, 1) << c.path;
    EXPECT_NE(result.err.find("message: Could not load the image \"" + c.path + "\": " + c.message +
                              "\n"),
              std::string::npos)
        << result.err;
  }
  // An empty argument still counts as an image name, so the answer is a load message and not the
  // usage text.
  RunnerResult nameless = run({""});
  EXPECT_EQ(nameless.status, 1);
  EXPECT_NE(nameless.err.find("message: No image file was given\n"), std::string::npos)
      << nameless.err;
}

TEST_F(RunnerTest, BackdropPictureCrcAndScreenshot) {
  const std::string shot = file("backdrop.png");
  RunnerResult result = run({"--frames", "5", "--screenshot", shot, videoRom("backdrop.nes")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.frames, 5);
  EXPECT_EQ(result.badop, 0);
  EXPECT_EQ(result.crc, plainPictureCrc(0x0FD7FF));  // colour $21, all 240 rows
  Png png;
  ASSERT_TRUE(readPng(shot, png));
  EXPECT_EQ(png.width, 256u);
  EXPECT_EQ(png.height, 240u);
  // The CRC speaks for the runner's own pixels; this checks the file as well, where the channels
  // must come out as red 0F, green D7 and blue FF.
  for (size_t i = 0; i < png.rgb.size(); i += 3) {
    // ASSERT ends the test at the first wrong pixel, where EXPECT could report all 61440. The
    // number printed is the pixel's index, counted along the rows.
    ASSERT_EQ(png.rgb[i], 0x0F) << i / 3;
    ASSERT_EQ(png.rgb[i + 1], 0xD7) << i / 3;
    ASSERT_EQ(png.rgb[i + 2], 0xFF) << i / 3;
  }
  EXPECT_EQ(result.err, "");
}

TEST_F(RunnerTest, ExpectedCrcDecidesTheExitStatus) {
  char right[16], wrong[16];
  // The right value is given in small letters without a prefix and the wrong one in capitals with
  // 0x, so both spellings are tried.
  std::snprintf(right, sizeof right, "%08x", plainPictureCrc(0x0FD7FF));
  // Flipping the lowest bit gives a value that is sure to differ from the real CRC.
  std::snprintf(wrong, sizeof wrong, "0x%08X", plainPictureCrc(0x0FD7FF) ^ 1);
  RunnerResult same = run({"--frames", "5", "--expect-crc", right, videoRom("backdrop.nes")});
  EXPECT_EQ(same.status, 0) << same.err;
  RunnerResult other = run({"--frames", "5", "--expect-crc", wrong, videoRom("backdrop.nes")});
  EXPECT_EQ(other.status, 1);
  // Skipping two characters drops the 0x, because the message shows the eight digits alone.
  EXPECT_NE(other.err.find(std::string("expected ") + (wrong + 2)), std::string::npos) << other.err;
  EXPECT_EQ(other.crc, plainPictureCrc(0x0FD7FF));  // the line is printed all the same
}

// The backdrop image with its colour $21 patched to $16, and the patch that does it.
IpsRecord backdropColourPatch(const std::vector<uint8_t>& image) {
  const uint8_t load[] = {0xA9, 0x21};  // lda #$21
  // Takes the first place where the two bytes stand next to each other; the test image must not
  // hold the same pair earlier.
  auto at = std::search(image.begin(), image.end(), std::begin(load), std::end(load));
  EXPECT_NE(at, image.end());
  // One past the opcode is the operand, the byte to change. The offset counts from the start of
  // the file, its 16-byte header included, as an IPS patch needs it.
  return IpsRecord{static_cast<uint32_t>(at - image.begin() + 1), {0x16}};
}

TEST_F(RunnerTest, PatchesApplyInOrderAndArchivesOpenTheirImage) {
  const std::vector<uint8_t> image = readFileBytes(videoRom("backdrop.nes"));
  const IpsRecord colour = backdropColourPatch(image);
  writeFileBytes(file("to16.ips"), ipsPatch({colour}));
  // The same byte with another value, so the two patches clash and the picture shows which was
  // applied last.
  writeFileBytes(file("to2A.ips"), ipsPatch({{colour.offset, {0x2A}}}));
  RunnerResult patched = run({"--frames", "5", "--patch", file("to2A.ips"), "--patch",
                              file("to16.ips"), videoRom("backdrop.nes")});
  ASSERT_EQ(patched.status, 0) << patched.err;
  EXPECT_EQ(patched.crc, plainPictureCrc(0xFF2200));  // colour $16: the last patch wins

  // Two members with the same contents: either would give the right picture, but the runner has no
  // ground to choose one without being told.
  ASSERT_TRUE(writeArchive(file("two.zip"), ArchiveFormat::zip,
                           {{"plain.nes", image}, {"backdrop.nes", image}}));
  RunnerResult member = run({"--frames", "5", file("two.zip") + "#backdrop.nes"});
  ASSERT_EQ(member.status, 0) << member.err;
  EXPECT_EQ(member.crc, plainPictureCrc(0x0FD7FF));
  // Without a #member part the archive is refused, and the message lists the members in their
  // order so that the user can pick one.
  RunnerResult unnamed = run({"--frames", "5", file("two.zip")});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_NE(unnamed.err.find("(plain.nes, backdrop.nes)"), std::string::npos) << unnamed.err;

  // A patch that cannot be applied ends the run; the image is not run unpatched in its place.
  RunnerResult refused =
      run({"--frames", "5", "--patch", file("missing.ips"), videoRom("backdrop.nes")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("message: Could not apply the patch"), std::string::npos)
      << refused.err;
}

TEST_F(RunnerTest, CheatCodesChangeWhatTheGameReads) {
  const std::vector<uint8_t> image = readFileBytes(videoRom("backdrop.nes"));
  // The operand of lda #$21, as the CPU sees it in the 32 KB at $8000.
  const uint16_t operand = static_cast<uint16_t>(0x8000 + backdropColourPatch(image).offset - 16);
  // The code puts $16 in place of the $21 that stands there, the same change the IPS patch makes,
  // so the same picture is expected.
  const std::string code = gameGenieCode(operand, 0x16, 0x21);
  RunnerResult cheated = run({"--frames", "5", "--cheat", code, videoRom("backdrop.nes")});
  ASSERT_EQ(cheated.status, 0) << cheated.err;
  EXPECT_EQ(cheated.crc, plainPictureCrc(0xFF2200));
  // The cheat acts on what the CPU reads while running; the image on disk must be byte for byte
  // what it was.
  EXPECT_EQ(readFileBytes(videoRom("backdrop.nes")), image);

  // B is not one of the sixteen letters of the Game Genie alphabet. The message has to name the
  // letter and its place.
  RunnerResult wrong = run({"--frames", "5", "--cheat", "SXBOPO", videoRom("backdrop.nes")});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("bad --cheat SXBOPO: 'B' (the 3rd letter)"), std::string::npos)
      << wrong.err;
}

TEST_F(RunnerTest, APaletteFileChangesThePictureAndOneBesideTheImageWins) {
  // Builds a palette file of 64 colours with three bytes each, 192 in all, black except colour
  // $21. That entry starts at byte 0x21 * 3 = 99 and holds red, green, blue.
  auto palette = [](uint32_t colour21) {
    std::vector<uint8_t> bytes(192, 0);
    bytes[0x21 * 3] = static_cast<uint8_t>(colour21 >> 16);
    bytes[0x21 * 3 + 1] = static_cast<uint8_t>(colour21 >> 8);
    bytes[0x21 * 3 + 2] = static_cast<uint8_t>(colour21);
    return bytes;
  };
  writeFileBytes(file("user.pal"), palette(0x123456));
  const std::string shot = file("shot.png");
  RunnerResult given = run({"--frames", "5", "--palette", file("user.pal"), "--screenshot", shot,
                            videoRom("backdrop.nes")});
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.crc, plainPictureCrc(0x123456));
  Png png;
  ASSERT_TRUE(readPng(shot, png));
  EXPECT_EQ(png.rgb[0], 0x12);
  EXPECT_EQ(png.rgb[1], 0x34);
  EXPECT_EQ(png.rgb[2], 0x56);

  // The image is copied into the test's folder so that a palette with its name can lie beside it
  // without touching the shared test images.
  fs::copy_file(videoRom("backdrop.nes"), file("backdrop.nes"));
  writeFileBytes(file("backdrop.pal"), palette(0xABCDEF));
  // Both palettes apply here. The one beside the image wins over the option, so the colour is
  // ABCDEF and not 123456.
  RunnerResult beside = run({"--frames", "5", "--palette", file("user.pal"), file("backdrop.nes")});
  EXPECT_EQ(beside.crc, plainPictureCrc(0xABCDEF));

  // 100 bytes is less than the 192 of a full palette, and the message gives the size that was
  // found.
  writeFileBytes(file("short.pal"), std::vector<uint8_t>(100, 0));
  RunnerResult refused =
      run({"--frames", "5", "--palette", file("short.pal"), videoRom("backdrop.nes")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("it holds 100 bytes"), std::string::npos) << refused.err;
}

TEST_F(RunnerTest, NoFramesStillReportsTheLine) {
  RunnerResult result = run({"--frames", "0", videoRom("backdrop.nes")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.frames, 0);
  // With no frame drawn the picture is still all zero bytes, and the CRC is worked out over it all
  // the same.
  EXPECT_EQ(result.crc, plainPictureCrc(0));
}

TEST_F(RunnerTest, AnUndefinedOpcodeIsReported) {
  RunnerResult bad = run({"--frames", "2", videoRom("bad_opcode.nes")});
  // An undefined opcode is reported in the output line but is no failure, so the exit status stays
  // 0.
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.badop, 1);
  RunnerResult good = run({"--frames", "2", videoRom("frame_counter.nes")});
  EXPECT_EQ(good.badop, 0);
}

// Passes of an 8-cycle loop in one frame, and the frames counted by the NMI.
struct Counted {
  // A 16-bit count from $12 (low byte) and $13 (high byte).
  int passes;
  // A single byte at $14, so it wraps after 255; the runs here are far shorter than that.
  int frames;
};

// Picks the test program's counters out of a RAM dump. at() throws on a dump that is too short,
// which fails the test in place of reading past the end.
Counted countedFrames(const std::vector<uint8_t>& ram) {
  return Counted{static_cast<int>(ram.at(0x12) | ram.at(0x13) << 8), ram.at(0x14)};
}

TEST_F(RunnerTest, PalFramesAreLongerThanNtscFrames) {
  const std::string ntscRam = file("ntsc.ram"), palRam = file("pal.ram");
  RunnerResult ntsc =
      run({"--frames", "20", "--ntsc", "--dump-ram", ntscRam, videoRom("frame_counter.nes")});
  RunnerResult pal =
      run({"--frames", "20", "--pal", "--dump-ram", palRam, videoRom("frame_counter.nes")});
  ASSERT_EQ(ntsc.status, 0) << ntsc.err;
  ASSERT_EQ(pal.status, 0) << pal.err;
  std::vector<uint8_t> ntscBytes = readFileBytes(ntscRam), palBytes = readFileBytes(palRam);
  // The dump is the whole 2 KB of the console's internal RAM, not just the part in use.
  ASSERT_EQ(ntscBytes.size(), 2048u);
  ASSERT_EQ(palBytes.size(), 2048u);
  Counted n = countedFrames(ntscBytes), p = countedFrames(palBytes);
  // 29781 and 33249 cycles, less the NMI handler's share.
  EXPECT_GE(n.passes, 3650);
  // The upper bounds are the whole frame divided by the loop's 8 cycles: 29781 / 8 is 3722 and
  // 33249 / 8 is 4156, fractions dropped. The lower bounds leave 72 and 76 passes for the handler.
  EXPECT_LE(n.passes, 3722);
  EXPECT_GE(p.passes, 4080);
  EXPECT_LE(p.passes, 4156);
  // One frame of the twenty may pass without being counted.
  EXPECT_GE(n.frames, 19);
  EXPECT_GE(p.frames, 19);
}

TEST_F(RunnerTest, WorkRamDumpShowsWhatTheCpuSeesAtSixThousand) {
  const std::string dump = file("wram.bin");
  RunnerResult result = run({"--frames", "2", "--dump-wram", dump, videoRom("frame_counter.nes")});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<uint8_t> bytes = readFileBytes(dump);
  // $6000 to $7FFF is 8 KB, so a byte's index in the dump is its address less $6000.
  ASSERT_EQ(bytes.size(), 8192u);
  // The program is expected to leave 0 to 255 in the first 256 bytes and $A5 in the last one,
  // which shows that both ends of the range are dumped.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(bytes[i], i) << i;
  EXPECT_EQ(bytes[0x1FFF], 0xA5);
}

TEST_F(RunnerTest, PadScriptMovesTheDemoShip) {
  struct Script {
    const char* text;
    // More than 0 is the exact position expected, -1 stands for the left edge, and 0 means the
    // position is only noted and judged after the loop.
    int shipX;  // RAM $03, 120 at the start, 2 pixels per frame
  };
  // A line gives the frame, the pad and the buttons held from then on; a dash lets them all go. An
  // empty script is valid and presses nothing.
  const Script scripts[] = {
      {"", 120},
      {"0 1 Left\n", -1},          // leftwards the whole time: to the edge
      {"0 1 Right\n10 1 -\n", 0},  // right for a while, then released
      {"# pad 2 does not steer\n0 2 Left Right Up\n", 120},
  };
  int movedRight = -1;
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.text);
    std::ofstream(file("pads.txt")) << script.text;
    const std::string ram = file("demo.ram");
    // 90 frames of 2 pixels make up to 180, more than the 120 between the ship and the edge, so
    // the leftward run is sure to arrive there.
    RunnerResult result =
        run({"--frames", "90", "--input", file("pads.txt"), "--dump-ram", ram, ORVANDINE_DEMO});
    ASSERT_EQ(result.status, 0) << result.err;
    int x = readFileBytes(ram).at(3);
    if (script.shipX > 0) {
      EXPECT_EQ(x, script.shipX);
    } else if (script.shipX < 0) {
      EXPECT_LT(x, 4);
    } else {
      movedRight = x;
    }
  }
  // Held from frame 0 until frame 10, the ship can go at most 20 pixels, from 120 to 140. The
  // strict upper limit expects slightly less than the full ten steps.
  EXPECT_GT(movedRight, 120);
  EXPECT_LT(movedRight, 140);  // released after ten frames
}

TEST_F(RunnerTest, ResetLinesPressResetAtTheirFrames) {
  struct Script {
    const char* text;
    int resets;  // $10: 1 after power-up, one more per press
  };
  // A reset line names a frame but no pad. The last script also shows that a reset and a pad line
  // may share one frame.
  const Script scripts[] = {
      {"", 1},
      {"0 reset\n", 1},  // before anything ran: the power-up state once more
      {"1 reset\n", 2},
      {"5 reset\n20 reset\n", 3},
      {"5 reset\n5 1 A\n90 reset\n", 2},  // frame 90 is never run
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.text);
    std::ofstream(file("pads.txt")) << script.text;
    const std::string ram = file("reset.ram");
    RunnerResult result = run({"--frames", "30", "--input", file("pads.txt"), "--dump-ram", ram,
                               testRom("reset_count.nes")});
    ASSERT_EQ(result.status, 0) << result.err;
    // The program can count its resets because a reset, unlike power-up, leaves the RAM as it was.
    EXPECT_EQ(readFileBytes(ram).at(0x10), script.resets);
  }
}

// The two machines leave P differently at power-up: the classic one clears
// every flag holder (Z set), the 2A03 comes up with P = $34.
TEST_F(RunnerTest, TheTimingModelIsTheOptionsOrTheRecordings) {
  struct Run {
    std::vector<std::string> options;
    const char* script;
    int status;
    // -1 marks the run that must be refused, where no dump is looked at and the message is checked
    // instead.
    int powerUpP;  // RAM $11
  };
  // With neither option nor script line the classic model runs. Either one alone chooses, both may
  // agree, and a clash is refused. The values differ only in bit 1, the Z flag: $34 with $02 added
  // is $36.
  const Run runs[] = {
      {{}, "", 0, 0x36},
      {{"--timing", "classic"}, "", 0, 0x36},
      {{"--timing", "exact"}, "", 0, 0x34},
      {{}, "# timing exact\n", 0, 0x34},
      {{"--timing", "exact"}, "# timing exact\n", 0, 0x34},
      {{}, "# timing classic\n", 0, 0x36},
      {{"--timing", "exact"}, "# timing classic\n", 1, -1},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.script);
    std::ofstream(file("pads.txt")) << r.script;
    std::vector<std::string> arguments = r.options;
    const std::string ram = file("reset.ram");
    // Removes the dump of the round before, so that a run which wrote none cannot pass on the old
    // file.
    std::filesystem::remove(ram);
    for (const char* argument : {"--frames", "3", "--dump-ram"}) arguments.push_back(argument);
    arguments.push_back(ram);
    arguments.push_back("--input");
    arguments.push_back(file("pads.txt"));
    arguments.push_back(testRom("reset_count.nes"));
    RunnerResult result = run(arguments);
    EXPECT_EQ(result.status, r.status) << result.err;
    if (r.powerUpP >= 0)
      EXPECT_EQ(readFileBytes(ram).at(0x11), r.powerUpP);
    else
      EXPECT_NE(result.err.find("the input recording was made with classic timing; --timing "
                                "exact would replay it on another machine"),
                std::string::npos)
          << result.err;
  }
}

TEST_F(RunnerTest, BadPadScriptsAreRefused) {
  // One mistake each: a frame that is no number, a third pad, an unknown button, no buttons at
  // all, and something after reset.
  for (const char* text : {"x 1 A\n", "0 3 A\n", "0 1 Jump\n", "0 1\n", "0 reset 1\n"}) {
    std::ofstream(file("pads.txt")) << text;
    RunnerResult result = run({"--input", file("pads.txt"), ORVANDINE_DEMO});
    EXPECT_EQ(result.status, 1) << text;
    // Lines are counted from 1, and each script has its mistake on the first.
    EXPECT_NE(result.err.find("input line 1"), std::string::npos) << result.err;
  }
  RunnerResult missing = run({"--input", file("none.txt"), ORVANDINE_DEMO});
  EXPECT_EQ(missing.status, 1);
}

// A folder, a pipe nobody writes to or an endless device is no pad script:
// each is refused at once, none is read as an empty script or waited on.
TEST_F(RunnerTest, PadScriptsThatAreNoFilesAreRefusedAtOnce) {
  fs::create_directory(file("folder"));
  const Fifo pipe(file("pipe"));
  ASSERT_TRUE(pipe.made());
  // Making a device node needs rights an ordinary user lacks. Where it fails the device case is
  // left out and the test does not fail. Major 1, minor 5 is /dev/zero on Linux.
  const bool devices = mknod(file("zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {{"folder", "it is a folder, not a file"},
               {"pipe", "it is a pipe (FIFO), not a regular file"},
               {"zero", "it is a device, not a regular file"}};
  for (const auto& c : cases) {
    if (std::string(c.name) == "zero" && !devices) continue;
    const auto start = std::chrono::steady_clock::now();
    RunnerResult result = run({"--input", file(c.name), ORVANDINE_DEMO});
    // A refusal takes no time to speak of; a run that waited for the pipe or read on through the
    // device would overstep these three seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_NE(result.err.find("cannot read the input file " + file(c.name) + ": " + c.problem),
              std::string::npos)
        << result.err;
    // -1 and not 0: no output line was printed, so the script was refused before there was a run
    // to report on.
    EXPECT_EQ(result.frames, -1) << "nothing ran";
  }
}

TEST_F(RunnerTest, WavHoldsTheSampleStream) {
  const std::string wav = file("run.wav");
  RunnerResult result = run({"--frames", "60", "--wav", wav, ORVANDINE_DEMO});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<uint8_t> bytes = readFileBytes(wav);
  // 44 bytes is the plain WAV header: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the
  // head of the data chunk. The fixed offsets below depend on this check.
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  // The RIFF size counts what follows it, so it leaves out the 4 bytes of the name and its own 4.
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(le16(bytes, 20), 1u);  // PCM
  EXPECT_EQ(le16(bytes, 22), 1u);  // mono
  EXPECT_EQ(le32(bytes, 24), 44100u);
  // Bytes a second: 44100 samples of 2 bytes in one channel.
  EXPECT_EQ(le32(bytes, 28), 88200u);
  EXPECT_EQ(le16(bytes, 32), 2u);
  EXPECT_EQ(le16(bytes, 34), 16u);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
  // One second of frames gives about one second of sound.
  const size_t samples = (bytes.size() - 44) / 2;
  // Wide limits around 44100, since the exact length and the sound itself are checked by the tone
  // test.
  EXPECT_GE(samples, 40000u);
  EXPECT_LE(samples, 48000u);
}

struct ToneCase {
  // Also the source of the test's name, which is this option without its two dashes.
  const char* system;
  // The square channel divides the CPU clock by 16 times the period plus one. With 29781 cycles a
  // frame at 60 frames that is 1786860 / (16 * 254), about 439.7; with 33249 at 50 it is about
  // 409.
  double hertz;  // the program's period 253 at the system's CPU clock
  // Two seconds of emulated time for either system.
  int frames;
  int framesPerSecond;
};

// Joins the folder and run() of RunnerTest with a parameter, so that the one test body serves both
// systems.
class RunnerTone : public RunnerTest, public ::testing::WithParamInterface<ToneCase> {};

// The WAV is the synthesized stream itself, frame after frame: the square
// wave has its pitch, no sample out of place and no gap.
TEST_P(RunnerTone, WavHoldsTheToneWithoutGapsOrStaleSamples) {
  const ToneCase& tone = GetParam();
  const std::string wav = file("tone.wav");
  RunnerResult result = run({"--frames", std::to_string(tone.frames), tone.system, "--wav", wav,
                             testRom("apu_square440.nes")});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<uint8_t> bytes = readFileBytes(wav);
  ASSERT_GT(bytes.size(), 44u);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  // Copied because the bytes are not known to be aligned for 16-bit reads. The samples are taken
  // in the host's byte order, which has to be low byte first like the WAV's.
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  // About 44100 samples a second of emulated time (the synthesizer's 16.16
  // step gives a few hundredths of a per cent fewer), not a whole frame's worth.
  const double expected = 44100.0 * tone.frames / tone.framesPerSecond;
  // Both systems expect 88200 samples for their two seconds, give or take 88.
  EXPECT_NEAR(double(samples.size()), expected, expected * 0.001);
  // 735 is 44100 / 60, the samples of one NTSC frame. 88200 is 120 times that, so a stream filled
  // up to whole frames would divide evenly; the real one falls a little short and must not.
  EXPECT_NE(samples.size() % 735, 0u);

  // The program sets the channel up during the first frames.
  std::vector<int16_t> steady(samples.begin() + 5000, samples.end());
  // The measured extremes stand in for the wave's levels, so the test does not depend on the
  // volume the synthesizer gives it.
  const auto [low, high] = std::minmax_element(steady.begin(), steady.end());
  const double middle = (double(*low) + *high) / 2;
  std::vector<size_t> rises;
  int biggestJump = 0, zeros = 0, longestZeros = 0;
  for (size_t i = 1; i < steady.size(); ++i) {
    // A rise is the one sample that reaches the middle from below, so each period of the wave
    // counts once however many samples its edge takes.
    if (steady[i - 1] < middle && steady[i] >= middle) rises.push_back(i);
    // Both samples are widened to int before the subtraction, so even a swing over the full 16-bit
    // range does not overflow.
    biggestJump = std::max(biggestJump, std::abs(steady[i] - steady[i - 1]));
    // Counts zeros in a row and starts again at any other value, so that only the longest unbroken
    // run is kept.
    zeros = steady[i] == 0 ? zeros + 1 : 0;
    longestZeros = std::max(longestZeros, zeros);
  }
  ASSERT_GT(rises.size(), 100u);
  // A number of rises encloses one period fewer: 101 rises with 10030 samples between the first
  // and the last give 100 * 44100 / 10030, about 439.7 Hz.
  const double measured = (rises.size() - 1) * 44100.0 / double(rises.back() - rises.front());
  EXPECT_NEAR(measured, tone.hertz, tone.hertz * 0.005);
  // A band-limited edge climbs over several samples; a stale sample would
  // jump across the whole swing at once.
  EXPECT_LT(biggestJump, 0.7 * (*high - *low));
  // A wave passing through zero may land on it once; two zeros side by side would be silence put
  // into the stream.
  EXPECT_LT(longestZeros, 2);
}

// The generator cuts the leading dashes because GoogleTest does not accept them in names, which
// leaves ntsc and pal.
INSTANTIATE_TEST_SUITE_P(Systems, RunnerTone,
                         ::testing::Values(ToneCase{"--ntsc", 439.7, 120, 60},
                                           ToneCase{"--pal", 409.0, 100, 50}),
                         [](const auto& info) { return std::string(info.param.system + 2); });

TEST_F(RunnerTest, StateSavedAfterARunIsLoadedBeforeTheNext) {
  // States live beside the program; a name of our own keeps them apart.
  const std::string name = "video_state_" + std::to_string(getpid());
  const std::string image = file(name + ".nes");
  fs::copy_file(videoRom("frame_counter.nes"), image);
  // Noted before the state is saved, so that TearDown removes it even if an assertion ends the
  // test early.
  cleanup.push_back(
      (fs::path(ORVANDINE_RUNNER).parent_path() / "states" / (name + ".ss3.orv")).string());

  RunnerResult first =
      run({"--frames", "20", "--save-state", "3", "--dump-ram", file("first.ram"), image});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(fs::exists(cleanup.back()));
  // With --frames 0 the state is loaded and dumped without running anything, so every byte of RAM
  // has to equal the dump of the run that saved it.
  RunnerResult loaded =
      run({"--frames", "0", "--load-state", "3", "--dump-ram", file("loaded.ram"), image});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(readFileBytes(file("loaded.ram")), readFileBytes(file("first.ram")));

  // Ten more frames must add exactly ten to the NMI count, which shows that the loaded machine
  // runs on from where it stood and does not start anew.
  RunnerResult onwards =
      run({"--frames", "10", "--load-state", "3", "--dump-ram", file("onwards.ram"), image});
  ASSERT_EQ(onwards.status, 0) << onwards.err;
  EXPECT_EQ(countedFrames(readFileBytes(file("onwards.ram"))).frames,
            countedFrames(readFileBytes(file("first.ram"))).frames + 10);
}

TEST_F(RunnerTest, StateOptionsThatFailEndWithFailureAndSayWhy) {
  const std::string name = "failing_state_" + std::to_string(getpid());
  const std::string image = file(name + ".nes");
  fs::copy_file(videoRom("frame_counter.nes"), image);
  const fs::path states = fs::path(ORVANDINE_RUNNER).parent_path() / "states";
  // The file of a slot for this image, as the runner names it beside itself.
  auto slot = [&](int n) {
    return (states / (name + ".ss" + std::to_string(n) + ".orv")).string();
  };
  // Noted before anything is made. The third is a folder, but an empty one, which TearDown can
  // remove as well.
  for (int n : {1, 2, 3, 4}) cleanup.push_back(slot(n));

  ASSERT_EQ(run({"--frames", "5", "--save-state", "1", image}).status, 0);
  const std::vector<uint8_t> good = readFileBytes(slot(1));
  // A true state that breaks off after 2050 bytes: enough to be taken for a state, but its reading
  // is expected to fail at the CPU registers.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 2050);
  writeFileBytes(slot(2), cut);
  // A folder stands where the state file should go, so the new state cannot take its place.
  fs::create_directories(slot(3));

  const struct {
    const char* what;
    std::vector<std::string> arguments;
    // Each of these texts must appear in the errors. The failed save has two: the machine's own
    // message and the runner's line about the slot.
    std::vector<std::string> said;
  } cases[] = {
      {"an empty slot",
       {"--load-state", "4", image},
       {"orvandine-run: there is no state in slot 4 (" + slot(4) + ")\n"}},
      {"a damaged state", {"--load-state", "2", image}, {"message: Error cpu regs (QuickState)\n"}},
      {"a slot that cannot be replaced",
       {"--save-state", "3", image},
       {"message: Couldn't create/open state file \"" + slot(3) + "\": it is a folder\n",
        "orvandine-run: could not save the state into slot 3\n"}},
  };
  for (const auto& c : cases) {
    RunnerResult result = run(c.arguments);
    EXPECT_EQ(result.status, 1) << c.what;
    for (const std::string& text : c.said)
      EXPECT_NE(result.err.find(text), std::string::npos) << c.what << ": " << result.err;
  }
}

// Starts the runner with its output in the test's folder and returns its process id.
pid_t startRunner(const std::vector<std::string>& arguments, const std::string& errors) {
  // run() comes back only once the program has ended, so a run that is to be stopped from outside
  // is started here by hand. The caller gets the process id and has to wait for it; -1 means that
  // fork failed.
  pid_t child = fork();
  if (child == 0) {
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    int null = open("/dev/null", O_WRONLY);
    // The child's output line is thrown away, so that it does not mix with the output of the
    // tests.
    dup2(null, 1);
    // execv wants pointers to char that are not const, but leaves the strings alone. The list
    // begins with the program's own path and must end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>(ORVANDINE_RUNNER)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(ORVANDINE_RUNNER, argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffers copied from the test
    // program, which would otherwise run or be written twice; 127 is the shell's status for a
    // command that was not found.
    _exit(127);
  }
  return child;
}

// Lists the shared memory blocks that belong to one process. They show up as files in /dev/shm,
// and their names carry the process id.
std::vector<std::string> blocksOf(pid_t process) {
  char prefix[32];
  // The id is written as eight hexadecimal digits: process 4660 gives "quillmerehold 00001234".
  std::snprintf(prefix, sizeof prefix, "quillmerehold %08X", static_cast<unsigned>(process));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("/dev/shm"))
    if (entry.path().filename().string().rfind(prefix, 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(RunnerTest, StopSignalsEndTheRunInOrder) {
  for (int signal : {SIGTERM, SIGINT}) {
    const std::string errors = file("signal.txt");
    // So many frames that the run cannot end by itself while the test lasts; only the signal stops
    // it.
    pid_t child = startRunner({"--frames", "100000000", videoRom("busy_machine.nes")}, errors);
    ASSERT_GT(child, 0);
    // Until the machine's memory exists; the runner makes it at start-up.
    for (int wait = 0; wait < 2000 && blocksOf(child).size() < 6; ++wait) usleep(10000);
    // The wait above gives up after 2000 tries of 10 ms, about 20 seconds, so a runner that never
    // gets this far fails here and does not hang the test.
    EXPECT_EQ(blocksOf(child).size(), 6u) << "the image's blocks too";
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The runner has to catch the signal and leave by its own exit. Ended by the signal itself, it
    // would have had no chance to remove its blocks.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Shared memory files outlive the process that made them, so an empty list proves that the
    // runner removed them.
    EXPECT_TRUE(blocksOf(child).empty()) << "the blocks are removed";
    const std::string said = readText(errors);
    EXPECT_NE(said.find("orvandine-run: stopped by signal " + std::to_string(signal)),
              std::string::npos)
        << said;
  }
}

TEST_F(RunnerTest, HeaderQuestionsTakeTheGivenAnswer) {
  // Three PRG banks: not a power of two, which is asked about.
  ImageBuilder builder(3, 1);
  // 4C 00 C0 is JMP $C000, a jump to itself, and all three vectors lead there too: the least
  // program that runs without end.
  builder.code(0xC000, {0x4C, 0x00, 0xC0}).vectors(0xC000, 0xC000, 0xC000);
  const std::vector<uint8_t> bytes = builder.bytes();
  std::ofstream(file("three.nes"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::string question = "message: PrgRom is not a multiple of 2, do you want to continue\n";

  // Without --answer the question counts as answered with no, so the load is given up and the line
  // reports no frames.
  RunnerResult no = run({"--frames", "2", file("three.nes")});
  EXPECT_EQ(no.status, 1);
  EXPECT_NE(no.err.find(question), std::string::npos) << no.err;
  EXPECT_EQ(no.frames, 0);

  RunnerResult yes = run({"--frames", "2", "--answer", "yes", file("three.nes")});
  EXPECT_EQ(yes.status, 0) << yes.err;
  // An answer given in advance does not silence the question; it is still printed.
  EXPECT_NE(yes.err.find(question), std::string::npos);
  EXPECT_EQ(yes.frames, 2);
}

TEST_F(RunnerTest, RunsAreRepeatable) {
  RunnerResult a = run({"--frames", "100", ORVANDINE_DEMO});
  RunnerResult b = run({"--frames", "100", ORVANDINE_DEMO});
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.crc, b.crc);
  // One more frame must change the CRC. Otherwise two equal values would prove little, as a
  // picture that stands still gives them too.
  RunnerResult c = run({"--frames", "101", ORVANDINE_DEMO});
  EXPECT_NE(a.crc, c.crc);  // the landscape scrolls every frame
}

// Pictures checked by eye once and held by their CRC: the demo (title panel,
// scrolled landscape, ship, balls, moon half behind a hill), nestest's menu,
// the two raster and sprite demos. full_palette draws only while rendering is
// off, and such lines are plain black, so its picture is black.
struct KnownPicture {
  // Empty when a shared image is not there; the picture is then passed over.
  std::string image;
  int frames;
  uint32_t crc;
};

TEST_F(RunnerTest, KnownPictures) {
  const KnownPicture pictures[] = {
      {ORVANDINE_DEMO, 300, 0x237B9278},
      {sharedRom("nestest.nes"), 120, 0xD9ABEF7A},
      {sharedRom("RasterDemo.NES"), 120, 0xD9A33369},
      {sharedRom("SPRITE.NES"), 120, 0x5C2CBAF9},
      {sharedRom("full_palette.nes"), 60, plainPictureCrc(0)},
  };
  // Counts the pictures really compared, so that a run in which all were passed over does not look
  // like a success.
  int checked = 0;
  for (const KnownPicture& picture : pictures) {
    if (picture.image.empty()) continue;  // ../shared/roms is absent
    SCOPED_TRACE(picture.image);
    RunnerResult result = run({"--frames", std::to_string(picture.frames), picture.image});
    ASSERT_EQ(result.status, 0) << result.err;
    // A mismatch prints the CRC found in hexadecimal, the form in which the table holds it.
    EXPECT_EQ(result.crc, picture.crc) << std::hex << result.crc;
    ++checked;
  }
  EXPECT_GE(checked, 1);
}

// nestest with its reset vector turned to $C000, the start of its automation
// mode, which the reference log follows; written into the test's folder.
std::string automaticNestest(const std::string& folder) {
  const std::string original = sharedRom("nestest.nes");
  // An empty path tells the callers that the image is absent, and they skip their test.
  if (original.empty()) return "";
  std::vector<uint8_t> image = readFileBytes(original);
  // Header and one 16 KB bank must be there before the vector inside that bank is written.
  if (image.size() < 16 + 16384) return "";
  // The reset vector is at $FFFC, which in a bank seen at $C000 is offset $3FFC; the 16 is the
  // header. The low byte 00 goes first, then C0.
  image[16 + 0x3FFC] = 0x00;
  image[16 + 0x3FFD] = 0xC0;
  const std::string path = folder + "/nestest-automatic.nes";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  return path;
}

// A trace line cut into what the reference log and the trace share: the
// columns up to the registers, and the cycle count. The PPU column differs,
// the frame beginning on the pre-render line here.
struct TraceColumns {
  std::string text;
  // Stays -1 for a line without the two columns it is cut by.
  long cycles = -1;
};

TraceColumns columnsOf(const std::string& line) {
  const size_t ppu = line.find(" PPU:");
  const size_t cycles = line.find("CYC:");
  // A line of another shape is handed back whole, so the comparison fails and shows it as it is.
  if (ppu == std::string::npos || cycles == std::string::npos) return {line};
  return {line.substr(0, ppu), std::stol(line.substr(cycles + 4))};
}

TEST_F(RunnerTest, TheTraceOfNestestFollowsTheReferenceLog) {
  const std::string image = automaticNestest(folder);
  const std::string reference = sharedRom("nestest.log");
  if (image.empty() || reference.empty()) GTEST_SKIP() << "../shared/roms is absent";
  const std::string trace = file("nestest.trace");
  RunnerResult result = run({"--frames", "1", "--trace", trace, image});
  ASSERT_EQ(result.status, 0) << result.err;

  std::ifstream traced(trace), expected(reference);
  std::string tracedLine, expectedLine;
  TraceColumns first, firstExpected;
  // The log's lines before its first undocumented opcode, all in the first frame.
  constexpr int documentedLines = 5003;
  int compared = 0;
  // The count is tested before a line is read, and the loop ends as soon as either file does. A
  // short trace is not noticed here but by the check after the loop.
  while (compared < documentedLines && std::getline(traced, tracedLine) &&
         std::getline(expected, expectedLine)) {
    TraceColumns got = columnsOf(tracedLine);
    const TraceColumns want = columnsOf(expectedLine);
    // The machine powers up with Z set, the log's automation mode with it clear,
    // until LDX #$00 on the second line sets it.
    if (compared < 2) {
      // $26 and $24 differ only in bit 1, the Z flag. The search must succeed, so a trace that
      // powers up with other flags fails here and is not corrected.
      const size_t p = got.text.find("P:26");
      ASSERT_NE(p, std::string::npos) << got.text;
      got.text.replace(p, 4, "P:24");
    }
    // The first line of each side is kept as its zero point; from there on only the cycles passed
    // since are compared.
    if (compared == 0) first = got, firstExpected = want;
    ASSERT_EQ(got.text, want.text) << "line " << compared + 1;
    // The machine counts from its reset, the log from 7 cycles after it.
    ASSERT_EQ(got.cycles - first.cycles, want.cycles - firstExpected.cycles)
        << "line " << compared + 1;
    ++compared;
  }
  // Without this a trace that broke off early would pass, since every line it did have was right.
  EXPECT_EQ(compared, documentedLines);
}

TEST_F(RunnerTest, BreakStopsAtTheFirstExecutionAndTellsWhere) {
  const std::string image = automaticNestest(folder);
  if (image.empty()) GTEST_SKIP() << "../shared/roms is absent";
  // $C000 JMP $C5F5: three cycles in, on the frame's first line.
  RunnerResult result = run({"--frames", "10", "--break", "$C5F5", image});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "break: frame=0 scanline=261 dot=9 cycle=3 A:00 X:00 Y:00 S:FD P:26 PC:C5F5");
}

TEST_F(RunnerTest, ABreakNeverReachedEndsWithStatusThree) {
  // Nothing is executed at address 0 in this program. The address may be given with 0x, while the
  // message prints its four digits alone.
  RunnerResult result = run({"--frames", "3", "--break", "0x0000", videoRom("backdrop.nes")});
  // 3 is kept apart from the 1 of a failure, so that a script can tell a run without a hit from
  // one that went wrong.
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "break: 0000 not reached in 3 frames");
}

TEST_F(RunnerTest, ATraceThatCannotBeWrittenRunsNothing) {
  const std::string shot = file("shot.png");
  RunnerResult result = run({"--frames", "2", "--trace", file("missing/trace.txt"), "--screenshot",
                             shot, videoRom("backdrop.nes")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Could not write the trace file " + file("missing/trace.txt")),
            std::string::npos)
      << result.err;
  // The screenshot is written after a run, so its absence shows that no run took place.
  EXPECT_FALSE(fs::exists(shot));
  // The runner does not make the missing folder in order to write its trace there.
  EXPECT_FALSE(fs::exists(file("missing")));
}

TEST_F(RunnerTest, ASymbolFileThatCannotBeReadRunsNothing) {
  const std::string shot = file("shot.png");
  RunnerResult result = run({"--frames", "2", "--symbols", file("missing.dbg"), "--screenshot",
                             shot, videoRom("backdrop.nes")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("could not load the symbols of " + file("missing.dbg") +
                            ": it could not be read"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(shot));
}

TEST_F(RunnerTest, BreakTakesLabelsConditionsAndTheDebuggersForms) {
  const std::string symbols = testRom("debug_targets.dbg");
  const std::string image = testRom("debug_targets.nes");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Only the beginning is compared, which leaves the parts that depend on exact timing open.
    const char* firstLine;  // its start
  };
  // Tries a label, a write with a condition that holds and one that does not, an NMI from a given
  // frame on, and an address that is never executed. scanline=24 accepts 240 to 249, the start of
  // vertical blank.
  const Case cases[] = {
      {{"--symbols", symbols, "--break", "readValue"}, 0, "break: frame=0 scanline="},
      {{"--break", "write 0000 if value == $5A"}, 0, "break: frame=0 scanline="},
      {{"--break", "write 0000 if value == $5B"},
       3,
       "break: write 0000 if value == $5B not reached in 3 frames"},
      {{"--break", "nmi if frame >= 2"}, 0, "break: frame=2 scanline=24"},
      {{"--break", "0x0300"}, 3, "break: 0300 not reached in 3 frames"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--frames", "3"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(image);
    RunnerResult result = run(arguments);
    const std::string first = result.out.substr(0, result.out.find('\n'));
    EXPECT_EQ(result.status, c.status) << c.arguments.back() << result.err;
    EXPECT_EQ(first.substr(0, std::strlen(c.firstLine)), c.firstLine) << c.arguments.back();
  }
  // Stopping at the label also has to show the register: the accumulator holds $5A there, the
  // value the write condition above was met by.
  RunnerResult readValue = run({"--symbols", symbols, "--break", "readValue", image});
  EXPECT_NE(readValue.out.find("A:5A"), std::string::npos) << readValue.out;
}

TEST_F(RunnerTest, ABreakThatDoesNotReadSaysWhy) {
  // A number beyond 16 bits, a name that no symbol file explains, and a condition that breaks off.
  // Columns count within the condition: "value >" has seven characters, so the missing value is
  // expected at column 8.
  const std::pair<const char*, const char*> cases[] = {
      {"10000", "bad --break 10000: the address 10000 lies outside $0000-$FFFF"},
      {"start", "bad --break start: not a hexadecimal address or a label: start"},
      {"write 0003 if value >", "the condition: expected a value at column 8"},
  };
  for (const auto& [given, message] : cases) {
    RunnerResult result = run({"--break", given, videoRom("backdrop.nes")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
}

}  // namespace

namespace {

// Every output option writes a regular file through its replacement, a pipe
// or device through, a link's target in place of the link, and keeps a
// read-only file.
const char* const outputOptions[] = {"--wav", "--screenshot", "--dump-ram", "--dump-wram",
                                     "--trace"};

TEST_F(RunnerTest, OutputsReplaceOnlyWhatTheyOwn) {
  // Major 1, minor 3 is /dev/null on Linux. Without the right to make device nodes that part is
  // left out.
  const bool devices = mknod(file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  for (const char* option : outputOptions) {
    SCOPED_TRACE(option);
    // A link to a regular file: the file is replaced, the link stays.
    fs::remove(file("target"));
    fs::remove(file("link"));
    // Three bytes are less than any of the outputs has, so a larger file afterwards shows that new
    // contents came in through the link.
    writeFileBytes(file("target"), {1, 2, 3});
    fs::create_symlink(file("target"), file("link"));
    RunnerResult linked = run({"--frames", "2", option, file("link"), videoRom("backdrop.nes")});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(file("link")));
    EXPECT_GT(fs::file_size(file("target")), 3u);

    // A read-only file is kept, the run fails and says which file and why.
    chmod(file("target").c_str(), 0444);
    // Root may write to a file whatever its mode, so when the tests run as root the refusal has to
    // come from the runner's own look at the mode.
    const std::vector<uint8_t> kept = readFileBytes(file("target"));
    RunnerResult refused = run({"--frames", "2", option, file("target"), videoRom("backdrop.nes")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(file("target") + ": it is read-only"), std::string::npos)
        << refused.err;
    EXPECT_EQ(readFileBytes(file("target")), kept);
    chmod(file("target").c_str(), 0644);

    // A device node of our own stands for /dev/null: written through, still a device.
    if (devices) {
      RunnerResult nulled = run({"--frames", "2", option, file("null"), videoRom("backdrop.nes")});
      EXPECT_EQ(nulled.status, 0) << nulled.err;
      // symlink_status does not follow links, so it speaks of the node itself, which a regular
      // file must not have replaced.
      EXPECT_EQ(fs::symlink_status(file("null")).type(), fs::file_type::character);
    }
  }
}

// As `orvandine-run --trace /dev/stdout IMAGE | head -3`, with a link to a
// pipe of our own in place of /dev/stdout.
TEST_F(RunnerTest, ATraceIntoAPipeIsWrittenThroughAndTheLinkStays) {
  ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
  fs::create_symlink(file("pipe"), file("stdout"));
  // The reader goes into the background first, because opening a pipe waits for the other end. The
  // runner's status is saved before wait, which would overwrite it, and wait makes sure head.txt
  // is complete.
  const std::string script = "head -3 < " + shellQuoted(file("pipe")) + " > " +
                             shellQuoted(file("head.txt")) + " & " + shellQuoted(ORVANDINE_RUNNER) +
                             " --frames 5 --trace " + shellQuoted(file("stdout")) + " " +
                             shellQuoted(ORVANDINE_DEMO) + "; status=$?; wait; exit $status";
  const ProgramRun result = runProgram({"sh", "-c", script}, file("stderr.txt"));
  const std::string head = readText(file("head.txt"));
  // Exactly three trace lines, each with a four-digit address at the start and a cycle count at
  // the end.
  static const std::regex traceLines(R"(([0-9A-F]{4}  [^\n]* CYC:\d+\n){3})");
  EXPECT_TRUE(std::regex_match(head, traceLines)) << head;
  EXPECT_TRUE(fs::is_symlink(file("stdout")));
  // status follows the link, so this looks at what it leads to: still the pipe, not a file written
  // in its place.
  EXPECT_EQ(fs::status(file("stdout")).type(), fs::file_type::fifo);
  // The reader left after three lines: the trace says it could not go on.
  EXPECT_EQ(result.status, 1);
  // Writing to a pipe without a reader raises SIGPIPE, which ends a program by default. That the
  // message with EPIPE appears shows that the runner outlived the signal and saw the write fail.
  EXPECT_NE(result.err.find("Could not write the trace file " + file("stdout") + ": " +
                            std::strerror(EPIPE)),
            std::string::npos)
      << result.err;
}

// Under a file size limit the run ends in order, with the file's write error.
TEST_F(RunnerTest, AFileSizeLimitIsAWriteErrorNotTheEndOfTheProgram) {
  // Room for the machine's memory blocks (files too), not for ten seconds of sound.
  const std::string script = "ulimit -f 300; exec " + shellQuoted(ORVANDINE_RUNNER) +
                             " --frames 600 --wav " + shellQuoted(file("big.wav")) + " " +
                             shellQuoted(ORVANDINE_DEMO);
  // The 300 blocks are 512 or 1024 bytes each, depending on the shell, so 307200 bytes at most,
  // while 600 frames of sound need about 882000. exec puts the runner in the shell's place, and
  // the status is its own.
  const ProgramRun result = runProgram({"sh", "-c", script}, file("stderr.txt"));
  EXPECT_EQ(result.status, 1) << "not ended by SIGXFSZ";
  EXPECT_NE(
      result.err.find("could not write the sound " + file("big.wav") + ": " + std::strerror(EFBIG)),
      std::string::npos)
      << result.err;
  // A sound file that could not be finished is not left behind under the asked name.
  EXPECT_FALSE(fs::exists(file("big.wav")));
}

TEST_F(RunnerTest, AWavIntoAPipeGetsTheSizesOfAStream) {
  ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
  // Like the trace test, with cat reading the stream to its end, so the whole sound arrives and
  // the runner has no write error.
  const std::string script =
      "cat < " + shellQuoted(file("pipe")) + " > " + shellQuoted(file("sound.wav")) + " & " +
      shellQuoted(ORVANDINE_RUNNER) + " --frames 10 --wav " + shellQuoted(file("pipe")) + " " +
      shellQuoted(ORVANDINE_DEMO) + "; status=$?; wait; exit $status";
  const ProgramRun result = runProgram({"sh", "-c", script}, file("stderr.txt"));
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<uint8_t> bytes = readFileBytes(file("sound.wav"));
  // 735 samples of 2 bytes make a full NTSC frame; 700 leaves room for a slightly shorter stream.
  ASSERT_GT(bytes.size(), 44u + 10 * 700 * 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // A pipe cannot be wound back to fill in the sizes at the end, so the header carries the largest
  // value from the start.
  EXPECT_EQ(le32(bytes, 4), 0xFFFFFFFFu);
  // 36 less than the RIFF size, as in any plain header: 4 bytes of WAVE, 24 of the format chunk
  // and 8 of the data chunk's head.
  EXPECT_EQ(le32(bytes, 40), 0xFFFFFFFFu - 36);
  EXPECT_EQ(fs::symlink_status(file("pipe")).type(), fs::file_type::fifo);
}

TEST_F(RunnerTest, CdlWritesTheCodeDataLogOfTheRun) {
  RunnerResult result =
      run({"--frames", "2", "--cdl", file("run.cdl"), videoRom("cdl_layout.nes")});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<uint8_t> log = readFileBytes(file("run.cdl"));
  // 32 KB of PRG and 8 KB of CHR make 40960 bytes. The 16 header bytes of the image have no place
  // in the log.
  ASSERT_EQ(log.size(), 0x8000u + 0x2000u) << "a byte per PRG ROM byte, then per CHR ROM byte";
  EXPECT_EQ(log[0], 0x01) << "the first instruction, executed through $8000";
  // $E000 less $8000 is offset $6000. $0E is the data bit $02 with $0C, which is 3 in bits 2 and
  // 3: the fourth 8 KB window, counted from 0 at $8000.
  EXPECT_EQ(log[0x6000], 0x0E) << "the table at $E000, read as data";
  // CHR comes after all the PRG bytes, so its byte $10 is found at $8010.
  EXPECT_EQ(log[0x8000 + 0x10], 0x02) << "CHR read through $2007";

  // The demo's music plays a sample from $F000; its tiles are drawn.
  RunnerResult demo = run({"--frames", "120", "--cdl", file("demo.cdl"), ORVANDINE_DEMO});
  EXPECT_EQ(demo.status, 0) << demo.err;
  const std::vector<uint8_t> demoLog = readFileBytes(file("demo.cdl"));
  ASSERT_EQ(demoLog.size(), 0x8000u + 0x2000u);
  // $F000 less $8000 is $7000. Only this one bit is tested, because the others depend on how else
  // the byte was used.
  EXPECT_EQ(demoLog[0x7000] & 0x40, 0x40) << "read by the sample channel";
  EXPECT_TRUE(std::any_of(demoLog.begin() + 0x8000, demoLog.end(), [](uint8_t byte) {
    return byte & 0x01;
  })) << "CHR drawn";

  // A log that cannot be written makes the whole run fail, even though the emulation itself has
  // nothing wrong with it.
  RunnerResult unwritable =
      run({"--frames", "1", "--cdl", file("missing/run.cdl"), videoRom("cdl_layout.nes")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("could not write the code/data log " + file("missing/run.cdl")),
            std::string::npos)
      << unwritable.err;
}

}  // namespace
