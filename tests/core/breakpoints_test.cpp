// Breakpoints as text (the window's fields and the breakpoint file) and the
// per-image breakpoint file: written on every change, read at every load,
// a damaged one reported and left alone.
#include "core/breakpoints.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/breakpoint_file.h"
#include "core/debugger.h"
#include "core/machine_observers.h"
#include "core/symbols.h"
#include "tests/support/fifo.h"
#include "tests/support/machine_fixture.h"

namespace {

// A line that must be refused has no `expected` value, and `error` is then searched for within the
// message.
struct TextCase {
  const char* text;
  std::optional<Breakpoint> expected;
  const char* error;  // part of the reason, for the lines that are refused
};

// Addresses are hexadecimal with or without $, and a single one becomes a range whose two ends are
// equal. The bank is decimal. The condition comes last because it takes the rest of the line.
// Columns in its errors count from 1 within the condition: "value >" has 7 characters, so the
// missing value is reported at column 8. The address of 21 digits does not fit in 64 bits and must
// still be refused as out of range, not wrapped into it.
const TextCase textCases[] = {
    {"exec C5F5", Breakpoint{BreakKind::execute, 0xC5F5, 0xC5F5}, ""},
    {"  write   $0003  ", Breakpoint{BreakKind::write, 0x0003, 0x0003}, ""},
    {"read 8000-9fff bank 3 off", Breakpoint{BreakKind::read, 0x8000, 0x9FFF, 3, false}, ""},
    {"nmi", Breakpoint{BreakKind::nmi}, ""},
    {"irq off", Breakpoint{BreakKind::irq, 0, 0, anyBank, false}, ""},
    {"badop", Breakpoint{BreakKind::undefinedOpcode}, ""},
    {"exec 10000", std::nullopt, "the address 10000 lies outside $0000-$FFFF"},
    {"write 0-FFFFF", std::nullopt, "the address FFFFF lies outside $0000-$FFFF"},
    {"exec 123456789012345678901", std::nullopt, "lies outside $0000-$FFFF"},
    {"exec", std::nullopt, "exec needs an address"},
    {"exec C000-B000", std::nullopt, "ends before it starts"},
    {"exec C0G0", std::nullopt, "not a hexadecimal address or a label: C0G0"},
    {"exec -C000", std::nullopt, "not a hexadecimal address"},
    {"read 8000 bank 256", std::nullopt, "the bank must be a number from 0 to 255"},
    {"read 8000 bank", std::nullopt, "the bank must be a number from 0 to 255"},
    {"write 0003 bank 1", std::nullopt, "a bank applies to addresses in $8000-$FFFF only"},
    {"jump 8000", std::nullopt, "unknown breakpoint kind: jump"},
    {"exec C000 C001", std::nullopt, "unexpected C001"},
    {"nmi 8000", std::nullopt, "unexpected 8000"},
    {"", std::nullopt, "an empty breakpoint"},
    {"write 0003 if value > $40", Breakpoint{BreakKind::write, 3, 3, anyBank, true, "value > $40"},
     ""},
    {"exec 8000 bank 1 off if A == 1 && [$10] != X",
     Breakpoint{BreakKind::execute, 0x8000, 0x8000, 1, false, "A == 1 && [$10] != X"}, ""},
    {"nmi if frame >= 100", Breakpoint{BreakKind::nmi, 0, 0, anyBank, true, "frame >= 100"}, ""},
    {"ppuwrite 2000-23FF", Breakpoint{BreakKind::ppuWrite, 0x2000, 0x23FF}, ""},
    {"ppuread 3F00 if value == $0F",
     Breakpoint{BreakKind::ppuRead, 0x3F00, 0x3F00, anyBank, true, "value == $0F"}, ""},
    {"sprite0", Breakpoint{BreakKind::spriteZeroHit}, ""},
    {"vblank off", Breakpoint{BreakKind::vblankStart, 0, 0, anyBank, false}, ""},
    {"mapperirq", Breakpoint{BreakKind::mapperIrq}, ""},
    {"write 0003 if value >", std::nullopt, "the condition: expected a value at column 8"},
    {"write 0003 if (A", std::nullopt, "the condition: expected ')' at column 3"},
    {"write 0003 if", std::nullopt, "if needs a condition"},
    {"ppuwrite 4000", std::nullopt, "PPU memory lies in $0000-$3FFF"},
    {"ppuread 2000 bank 1", std::nullopt, "a bank applies to addresses in $8000-$FFFF only"},
};

class BreakpointText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BreakpointText, ReadsWhatTheFileHoldsAndRefusesTheRest) {
  const TextCase& c = GetParam();
  std::string error;
  const std::optional<Breakpoint> parsed = parseBreakpoint(c.text, error);
  // This has to stop the test on a mismatch, because the code below dereferences both values once
  // `parsed` is known to be set.
  ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << error;
  if (!parsed) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    return;
  }
  EXPECT_EQ(*parsed, *c.expected);
  // Written back, it reads the same.
  std::string again;
  // The values are compared, not the texts, since spacing and $ are not kept: "  write   $0003  "
  // comes back as "write 0003". Comparing optionals makes a refused text fail here too.
  EXPECT_EQ(parseBreakpoint(breakpointText(*parsed), again), parsed) << breakpointText(*parsed);
}

INSTANTIATE_TEST_SUITE_P(Lines, BreakpointText, ::testing::ValuesIn(textCases));

// Defaults are left out of the text: an enabled breakpoint for any bank shows neither word, and a
// range of one address is written once. Addresses take four digits, and "off" goes before the
// condition.
TEST(BreakpointTextForm, IsTheFileLine) {
  EXPECT_EQ(breakpointText(Breakpoint{BreakKind::write, 0x0003, 0x0003}), "write 0003");
  EXPECT_EQ(breakpointText(Breakpoint{BreakKind::execute, 0x8000, 0x80FF, 2, false}),
            "exec 8000-80FF bank 2 off");
  EXPECT_EQ(breakpointText(Breakpoint{BreakKind::undefinedOpcode}), "badop");
  EXPECT_EQ(breakpointText(Breakpoint{BreakKind::write, 3, 3, anyBank, false, "value > 3"}),
            "write 0003 off if value > 3");
}

class BreakpointLabels : public MachineTest {};

TEST_F(BreakpointLabels, AddressesAndConditionsMayNameLabels) {
  ASSERT_EQ(startUp(), 0);
  SymbolSet set;
  // The label stands for address 3, so player_x must give the same breakpoint as 0003 would.
  set.symbols[SymbolPlace{false, 3}] = Symbol{"player_x", "", 3, 1};
  setFileSymbols(set);
  std::string error;
  // In the address the label is replaced by its number, while the condition keeps the name as it
  // was typed.
  EXPECT_EQ(parseBreakpoint("write player_x if [player_x] > 3", error),
            (Breakpoint{BreakKind::write, 3, 3, anyBank, true, "[player_x] > 3"}))
      << error;
  EXPECT_EQ(parseBreakpoint("read 0000-player_x", error), (Breakpoint{BreakKind::read, 0, 3}));
  EXPECT_FALSE(parseBreakpoint("write player_y", error));
  EXPECT_EQ(error, "not a hexadecimal address or a label: player_y");
}

// Each test works with debug_targets.nes and the file that belongs to it, in the debug folder
// below the fixture's own folder.
class BreakpointFileTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    // Has to be on before a test loads an image, because the load is what reads the file.
    useBreakpointFiles(true);
    image = readFileBytes(testRom("debug_targets.nes"));
  }
  // The file takes the image's name with .bp in place of .nes, so this path must follow the name
  // used in load().
  std::string filePath() const { return folder + "/debug/debug_targets.bp"; }
  std::string fileText() const {
    std::ifstream in(filePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A failed ASSERT here leaves load() but not the test that called it, so the test's later checks
  // still run.
  void load() { ASSERT_EQ(loadImageFile("debug_targets.nes", image), 0); }

  std::vector<uint8_t> image;
};

TEST_F(BreakpointFileTest, ChangesAreKeptAndComeBackWithTheImage) {
  load();
  EXPECT_FALSE(std::filesystem::exists(folder + "/debug")) << "nothing written before a change";
  addBreakpoint(Breakpoint{BreakKind::write, 0x0003, 0x0003});
  addBreakpoint(Breakpoint{BreakKind::execute, 0x8000, 0x80FF, 1});
  addBreakpoint(Breakpoint{BreakKind::nmi});
  // Index 2 is the nmi breakpoint, the third one added.
  enableBreakpoint(2, false);
  EXPECT_EQ(fileText(),
            "# Orvandine breakpoints: KIND [ADDRESS[-ADDRESS] [bank N]] [off] [if CONDITION]\n"
            "write 0003\nexec 8000-80FF bank 1\nnmi off\n");

  // Empties the list in memory and leaves the file alone, unlike adding, enabling and removing.
  // The three breakpoints found after the load can therefore come from the file alone.
  setBreakpoints({});
  load();
  ASSERT_EQ(breakpoints().size(), 3u);
  EXPECT_EQ(breakpoints()[1], (Breakpoint{BreakKind::execute, 0x8000, 0x80FF, 1}));
  EXPECT_FALSE(breakpoints()[2].enabled);
  EXPECT_TRUE(cpuObserved);

  // Later entries move down after a removal, so index 0 is the next one each time. The third
  // removal empties the list and with it deletes the file.
  for (int i = 0; i < 3; ++i) removeBreakpoint(0);
  EXPECT_FALSE(std::filesystem::exists(filePath())) << "an empty list leaves no file";
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(BreakpointFileTest, AnotherImageBringsItsOwnBreakpoints) {
  load();
  addBreakpoint(Breakpoint{BreakKind::irq});
  // This image has no breakpoint file, so its load must replace the list with an empty one and
  // also end the CPU observation that the irq breakpoint started.
  ASSERT_EQ(loadImageFile("smoke.nes", readFileBytes(testRom("smoke.nes"))), 0);
  EXPECT_TRUE(breakpoints().empty());
  EXPECT_FALSE(cpuObserved);
}

TEST_F(BreakpointFileTest, ADamagedFileIsReportedAndLeftAsItIs) {
  const std::string damaged = "exec C000\nexec 1C000\nnmi\n";
  // The folder is made by hand because an ofstream does not create missing folders.
  std::filesystem::create_directory(folder + "/debug");
  // The temporary stream closes at the end of the statement, so the text is on disk before load()
  // reads it.
  std::ofstream(filePath()) << damaged;
  load();
  EXPECT_TRUE(breakpoints().empty());
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(boxTexts()[0].find(filePath() + " is damaged (line 2: the address 1C000 lies "
                                            "outside $0000-$FFFF)"),
            std::string::npos)
      << boxTexts()[0];
  // Breakpoints set now work, but do not replace the file.
  addBreakpoint(Breakpoint{BreakKind::write, 0x0003, 0x0003});
  EXPECT_EQ(breakpoints().size(), 1u);
  // Adding a breakpoint normally rewrites the file. After a damaged read it must not, or the
  // user's text would be lost.
  EXPECT_EQ(fileText(), damaged);
}

TEST_F(BreakpointFileTest, APipeInTheFilesPlaceIsRefusedAtOnceAndKept) {
  std::filesystem::create_directory(folder + "/debug");
  // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
  // here, so a load that simply opened the path would hang, and the time limit below checks that
  // it does not.
  const Fifo pipe(filePath());
  ASSERT_TRUE(pipe.made());
  const auto start = std::chrono::steady_clock::now();
  load();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(
      boxTexts()[0].find(filePath() + " is damaged (it is a pipe (FIFO), not a regular file)"),
      std::string::npos)
      << boxTexts()[0];
  // Saving this breakpoint must not put a regular file in the pipe's place.
  addBreakpoint(Breakpoint{BreakKind::nmi});
  EXPECT_TRUE(std::filesystem::is_fifo(filePath()));
}

TEST_F(BreakpointFileTest, AFileThatCannotBeWrittenIsReported) {
  // Loading comes before the obstacle is made, so the one box expected below comes from the failed
  // write and not from a failed read.
  load();
  // A folder where the file should be: it cannot be replaced.
  std::filesystem::create_directories(filePath());
  addBreakpoint(Breakpoint{BreakKind::nmi});
  EXPECT_EQ(breakpoints().size(), 1u) << "the breakpoint is set all the same";
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"Could not write the breakpoint file " + filePath()});
}

TEST_F(BreakpointFileTest, TheRunnerAndTheTestsKeepNoFiles) {
  // Undoes what SetUp turned on, so the load and the change below must leave no debug folder
  // behind.
  useBreakpointFiles(false);
  load();
  addBreakpoint(Breakpoint{BreakKind::nmi});
  EXPECT_FALSE(std::filesystem::exists(folder + "/debug"));
}

}  // namespace
