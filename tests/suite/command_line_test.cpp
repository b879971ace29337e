// The command-line modes on the blocks the machine made: --dump prints what
// the game wrote, --poke changes what the game reads, and bad numbers change
// nothing.
#include "suite/command_line.h"

#include <sstream>

#include "tests/suite/suite_fixture.h"

namespace {

// The block name holds a space, so an unquoted call splits it over two arguments and the parser
// has to join them again.
TEST(ArgumentsTest, NamesMayComeQuotedOrInTwoWords) {
  struct Case {
    std::vector<std::string> arguments;
    Invocation::Mode mode;
    std::string name, offset, value;
  };
  using Mode = Invocation::Mode;
  // In these rows the number of words tells the forms apart: three words after --poke are a quoted
  // name, an offset and a value, while four mean that the name came in two pieces. Two words after
  // it are one short even for the quoted form, so that row is a usage error. Offset and value stay
  // text here, "$10" included; turning them into numbers is a later step with its own messages.
  const std::vector<Case> cases = {
      {{"quillmerehold 000001F200"}, Mode::editor, "quillmerehold 000001F200", "", ""},
      {{"quillmerehold", "000001F200"}, Mode::editor, "quillmerehold 000001F200", "", ""},
      {{"--dump", "quillmerehold", "000001F201"}, Mode::dump, "quillmerehold 000001F201", "", ""},
      {{"--poke", "quillmerehold 000001F200", "16", "0xFF"},
       Mode::poke,
       "quillmerehold 000001F200",
       "16",
       "0xFF"},
      {{"--poke", "quillmerehold", "000001F200", "$10", "7"},
       Mode::poke,
       "quillmerehold 000001F200",
       "$10",
       "7"},
      {{"--help"}, Mode::help, "", "", ""},
      {{}, Mode::usageError, "", "", ""},
      {{"--dump"}, Mode::usageError, "", "", ""},
      {{"--poke", "quillmerehold 000001F200", "16"}, Mode::usageError, "", "", ""},
      {{"--frobnicate", "x"}, Mode::usageError, "", "", ""},
  };
  for (const Case& c : cases) {
    Invocation call = parseArguments(c.arguments);
    // The loop goes on after a failed row, so the printed arguments tell which row it was.
    EXPECT_EQ(call.mode, c.mode) << ::testing::PrintToString(c.arguments);
    // For help and usage errors the three strings must stay empty, even when a stray word such as
    // "x" was given.
    EXPECT_EQ(call.blockName, c.name);
    EXPECT_EQ(call.offset, c.offset);
    EXPECT_EQ(call.value, c.value);
  }
}

class CommandLineTest : public SuiteTest {};

TEST_F(CommandLineTest, DumpPrintsTheDescriptorAndWhatTheGameWrote) {
  // These are the last 16 of the 2048 bytes, offsets 0x7F0 to 0x7FF, filled with the letters A to
  // P.
  for (int i = 0; i < 16; ++i) memoryAreas.internalRam[0x7F0 + i] = static_cast<uint8_t>(0x41 + i);
  // A zero byte has no printable form, so the last row must show a dot in its text column beside
  // real letters.
  memoryAreas.internalRam[0x7F0] = 0x00;

  ProgramResult result = runSuite({"--dump", name(blockRam)});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream lines(result.out);
  std::vector<std::string> text;
  for (std::string line; std::getline(lines, line);) text.push_back(line);
  // Four descriptor lines, then 2048 / 16 = 128 rows of bytes. The assertion stops the test here,
  // as the indexing below needs these lines to exist.
  ASSERT_EQ(text.size(), 4u + 128u);
  EXPECT_EQ(text[0], "block: " + name(blockRam));
  EXPECT_EQ(text[1], "kind: raw data");
  EXPECT_EQ(text[2], "name: 2k ram");
  EXPECT_EQ(text[3], "declared size: 2048");
  EXPECT_EQ(text[4], "0000  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  |................|");
  EXPECT_EQ(text.back(),
            "07F0  00 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  |.BCDEFGHIJKLMNOP|");
}

TEST_F(CommandLineTest, DumpOfATileBlockShowsItsTileFieldsAndPalette) {
  uint8_t* field = memoryAreas.chrRamTileField;
  // The tile count is stored low byte first: 0x00 and 0x01 make 0x0100.
  field[0] = 0x00;
  field[1] = 0x01;  // 256 tiles
  field[6] = 2;
  // The 32 palette bytes lie directly behind the 16384 data bytes, which is why the declared size
  // below does not count them.
  for (int i = 0; i < 32; ++i) memoryAreas.chrRam[16384 + i] = static_cast<uint8_t>(i);

  ProgramResult result = runSuite({"--dump", name(blockChrRam)});
  ASSERT_EQ(result.status, 0) << result.err;
  // One unbroken piece of text is searched for, so the order of the lines is checked too, with the
  // first row of bytes right after the palette.
  EXPECT_NE(result.out.find("kind: nes tile\nname: chrram\ndeclared size: 16384\n"
                            "tile count: 256\ntile data offset: 5\npalette mode: 2\n"
                            "palette: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 "
                            "14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n"
                            "0000  00"),
            std::string::npos)
      << result.out;
}

TEST_F(CommandLineTest, PokeChangesWhatTheGameReads) {
  // Both pokes hit the last byte of their block, 2047 of 2048 and 8191 of 8192, and between them
  // use the 0x, $ and decimal spellings.
  ProgramResult result = runSuite({"--poke", name(blockRam), "0x7FF", "$A5"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(memoryAreas.internalRam[0x7FF], 0xA5);

  result = runSuite({"--poke", name(blockWram), "8191", "255"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(memoryAreas.workRam[8191], 0xFF);
}

TEST_F(CommandLineTest, BadOffsetsAndValuesChangeNothing) {
  struct Case {
    const char* offset;
    const char* value;
    const char* message;
  };
  // The rows sit on the limits. 2048 is the first offset past the data. 4294967295 still fits 32
  // bits and is refused for its size, while 4294967296 does not fit and counts as no number at
  // all. For values, 255 is the last good one, so 256 fails.
  const Case cases[] = {
      {"2048", "1", "offset 2048 lies outside the block's 2048 data bytes"},
      {"0x800", "1", "outside"},
      {"4294967295", "1", "outside"},
      {"4294967296", "1", "offset \"4294967296\" is not a number"},
      {"-1", "1", "offset \"-1\" is not a number"},
      {"12abc", "1", "is not a number"},
      {" 12", "1", "is not a number"},
      {"0x", "1", "is not a number"},
      {"", "1", "is not a number"},
      {"1", "256", "value \"256\" is not a byte value 0-255"},
      {"1", "-1", "is not a byte value"},
      {"1", "0x1FF", "is not a byte value"},
      {"1", "1.5", "is not a byte value"},
  };
  // The copy takes in the 104 bytes behind the data as well, so a write just past the end would
  // show.
  std::vector<uint8_t> before(memoryAreas.internalRam, memoryAreas.internalRam + 2048 + 104);
  for (const Case& c : cases) {
    ProgramResult result = runSuite({"--poke", name(blockRam), c.offset, c.value});
    // Status 1 means a well-formed command that could not be carried out; a malformed command line
    // gives 2.
    EXPECT_EQ(result.status, 1) << c.offset << " " << c.value;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // One comparison after the loop is enough, since a stray write from an earlier row would still
  // be there.
  EXPECT_EQ(before,
            std::vector<uint8_t>(memoryAreas.internalRam, memoryAreas.internalRam + 2048 + 104));
}

TEST_F(CommandLineTest, UsageErrorsExitWithTwo) {
  EXPECT_EQ(runSuite({}).status, 2);
  ProgramResult result = runSuite({"--poke", name(blockRam), "1"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("usage: quillmerehold"), std::string::npos);
  // Asking for help is a request that succeeds, so it ends with 0 although it too runs no command
  // on a block.
  EXPECT_EQ(runSuite({"--help"}).status, 0);
}

}  // namespace
