// The code and data map of the PRG ROM: which bytes get which marks, the
// file it writes and the names it chooses.
#include "core/cpu_log.h"

#include <filesystem>
#include <map>

#include "app/main_window.h"
#include "app/shell.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/cpu_access.h"
#include "platform/command_ids.h"
#include "tests/core/cpu_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using Marks = std::map<uint16_t, uint16_t>;  // CPU address ($8000-based PRG) -> flags

// Sixteen flags, one bit apiece, fill a 16-bit entry exactly, so one PRG byte can carry several at
// once. INC $8000 reads and writes the same byte, and its entry is $0008 | $0100 = $0108. Data
// accesses are told apart by addressing mode as well as direction: bits 3 to 7 are reads and bits
// 8 to 12 are writes, in the same order of modes except that they both start with absolute.
constexpr uint16_t opcodeByte = 0x0001, operandByte = 0x0002, immediateByte = 0x0004,
                   readAbsolute = 0x0008, readAbsoluteX = 0x0010, readAbsoluteY = 0x0020,
                   readIndirectX = 0x0040, readIndirectY = 0x0080, writeAbsolute = 0x0100,
                   writeAbsoluteX = 0x0200, writeAbsoluteY = 0x0400, writeIndirectX = 0x0800,
                   writeIndirectY = 0x1000, indirectJumpTarget = 0x2000, jumpTarget = 0x4000,
                   branchTarget = 0x8000;

// The tests drive the log through a whole round: start it with the menu command, execute code from
// the PRG buffer, stop it, and compare the file with a map of expected marks. The file exists only
// after a stop or a restart, so nothing can be checked from it while the log still runs.
class CpuLogTest : public CpuTest {
 protected:
  // Declares the fixture's PRG buffer to be the loaded image. The log marks positions in the
  // image, not CPU addresses, so imageInfo must point at the same bytes that the page tables show.
  // Two banks of 16 KB match the 32768 bytes of the buffer, and the buffer must not be resized
  // afterwards, because its address is kept here.
  void SetUp() override {
    CpuTest::SetUp();
    imageInfo.prgRom = prg.data();
    imageInfo.prgBanks = 2;
    // Without this the start command does nothing, as the test without an image shows.
    machine.imageLoaded = true;
    setImagePath(folder + "/game.nes");
  }

  // The answer has to be queued before the command runs, because the command asks for the path at
  // once. What comes back is the answer as given, not the name written, so a caller that reads the
  // file must pass a name already ending in .cpuLog.orv.
  std::string startLog(const std::string& answer) {
    host.answerOpenPath(answer);
    runCommand(cmdStartCpuLog);
    return answer;
  }

  // Stops the log and reads its file back as marks of the non-zero entries.
  Marks stopAndRead(const std::string& path) {
    // Stopping is what writes the file, so it has to come before the read.
    stopCpuLog();
    const std::vector<uint8_t> bytes = readFileBytes(path);
    // Two bytes per PRG byte: 32768 entries make 65536 bytes. A wrong size is reported here and
    // the loop below still copes with it, since its bound skips an odd last byte and an empty
    // file.
    EXPECT_EQ(bytes.size(), prg.size() * 2);
    Marks marks;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      // Entries are stored low byte first.
      const uint16_t entry = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
      // The entry number is the position in the PRG, and with 32 KB mapped straight through,
      // adding $8000 gives the CPU address. Bytes $8000 and $8001 of the file are entry $4000,
      // which is $C000. The highest entry, $7FFF, becomes $FFFF, so the cast loses nothing.
      if (entry) marks[static_cast<uint16_t>(0x8000 + i / 2)] = entry;
    }
    return marks;
  }
};

// One instruction and the marks it must leave. Code is placed at start, but a single instruction
// is executed, so a trailing byte such as $55 after INX is there to show that it stays unmarked.
// Bytes missing from expected must have an entry of zero.
struct MarkCase {
  const char* name;
  uint16_t start;
  std::vector<uint8_t> code;
  uint8_t x, y;
  Marks expected;
};

class MarkTest : public CpuLogTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, MarksTheBytesTheInstructionTouched) {
  const MarkCase& c = GetParam();
  const std::string path = startLog(folder + "/marks.cpuLog.orv");
  ASSERT_TRUE(cpuLogActive);
  // The pointer lies one below the ROM, so the mark has to follow the address after indexing: Y =
  // 1 gives $8000 and Y = 2 gives $8001.
  placeWord(0x10, 0x7FFF);      // (zp),Y pointer
  // Reached with operand $1E and X = 2, since $1E + 2 = $20.
  placeWord(0x20, 0x8010);      // (zp,X) pointer
  place(0xC100, {0x00, 0xC2});  // JMP (ind) pointer
  // Windows are 2 KB wide, so 12 to 15 cover $6000-$7FFF (12 * 2048 = $6000). They show work RAM,
  // which is not part of the image and so gets no marks.
  for (int window = 12; window < 16; ++window)
    machine.readPages[window] = machine.writePages[window] = workRam.data() + (window - 12) * 2048;
  place(c.start, c.code);
  machine.cpu.x = c.x;
  machine.cpu.y = c.y;
  machine.cpu.notZero = 1;  // BNE taken, BEQ not
  // The opcode is passed by value below, and its address is taken from pc, so pc must point at the
  // opcode itself and not past it.
  machine.cpu.pc = c.start;
  executeOpcodeLogged(c.code[0]);
  // Comparing whole maps catches a mark too many as well as one missing.
  EXPECT_EQ(stopAndRead(path), c.expected);
}

// Cases whose numbers are less plain: LDA $FFF0,X with X = $20 wraps to $0010 in RAM, so no data
// mark. The taken branch lands at $C000 + 2 + $0E = $C010. JMP ($C100) marks its target $C200 but
// not the two pointer bytes, and JSR marks no target. LDA # at $FFFF has its operand at $0000,
// outside ROM. LDA # at $7FFF has its operand at $8000, yet nothing is marked, because the
// instruction itself starts below the ROM.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkTest,
    ::testing::Values(
        MarkCase{"LdaAbsoluteFromC000",
                 0xC000,
                 {0xAD, 0x00, 0x80},
                 0,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x8000, readAbsolute}}},
        MarkCase{"LdaImmediate",
                 0xC000,
                 {0xA9, 0x05},
                 0,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, immediateByte}}},
        MarkCase{"LdaZeroPageMarksNoData",
                 0xC000,
                 {0xA5, 0x10},
                 0,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}}},
        MarkCase{"IncAbsoluteReadsAndWrites",
                 0xC000,
                 {0xEE, 0x00, 0x80},
                 0,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x8000, readAbsolute | writeAbsolute}}},
        MarkCase{"StaIndirectYPastPointerPage",
                 0xC000,
                 {0x91, 0x10},
                 0,
                 1,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0x8000, writeIndirectY}}},
        MarkCase{"LdaIndirectY",
                 0xC000,
                 {0xB1, 0x10},
                 0,
                 2,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0x8001, readIndirectY}}},
        MarkCase{"LdaIndirectX",
                 0xC000,
                 {0xA1, 0x1E},
                 2,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0x8010, readIndirectX}}},
        MarkCase{"StaIndirectX",
                 0xC000,
                 {0x81, 0x1E},
                 2,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0x8010, writeIndirectX}}},
        MarkCase{"StaAbsoluteX",
                 0xC000,
                 {0x9D, 0x00, 0x90},
                 3,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x9003, writeAbsoluteX}}},
        MarkCase{"StaAbsoluteY",
                 0xC000,
                 {0x99, 0x00, 0x90},
                 0,
                 4,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x9004, writeAbsoluteY}}},
        MarkCase{"LdyAbsoluteX",
                 0xC000,
                 {0xBC, 0x00, 0x90},
                 5,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x9005, readAbsoluteX}}},
        MarkCase{"LdxAbsoluteY",
                 0xC000,
                 {0xBE, 0x00, 0x90},
                 0,
                 6,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x9006, readAbsoluteY}}},
        MarkCase{"RolAbsoluteX",
                 0xC000,
                 {0x3E, 0x00, 0x90},
                 7,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x9007, readAbsoluteX | writeAbsoluteX}}},
        MarkCase{"LdaAbsoluteXWrapsToRam",
                 0xC000,
                 {0xBD, 0xF0, 0xFF},
                 0x20,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0xC002, operandByte}}},
        MarkCase{"BranchNotTaken",
                 0xC000,
                 {0xF0, 0x0E},
                 0,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}}},
        MarkCase{"BranchTaken",
                 0xC000,
                 {0xD0, 0x0E},
                 0,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0xC010, branchTarget}}},
        MarkCase{"JmpAbsolute",
                 0xC000,
                 {0x4C, 0x34, 0x92},
                 0,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x9234, jumpTarget}}},
        MarkCase{"JmpIndirect",
                 0xC000,
                 {0x6C, 0x00, 0xC1},
                 0,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0xC200, indirectJumpTarget}}},
        MarkCase{"JsrMarksNoTarget",
                 0xC000,
                 {0x20, 0x34, 0x92},
                 0,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0xC002, operandByte}}},
        MarkCase{"BrkMarksOnlyItsOpcode", 0xC000, {0x00, 0x55}, 0, 0, {{0xC000, opcodeByte}}},
        MarkCase{"JamMarksOnlyItsOpcode", 0xC000, {0x02, 0x55}, 0, 0, {{0xC000, opcodeByte}}},
        // Undocumented instructions mark as the documented ones of their kind.
        MarkCase{"LaxAbsoluteReads",
                 0xC000,
                 {0xAF, 0x00, 0x80},
                 0,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x8000, readAbsolute}}},
        MarkCase{"SloAbsoluteXReadsAndWrites",
                 0xC000,
                 {0x1F, 0x00, 0x80},
                 2,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x8002, readAbsoluteX | writeAbsoluteX}}},
        MarkCase{"SaxIndirectXWrites",
                 0xC000,
                 {0x83, 0x1E},
                 2,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, operandByte}, {0x8010, writeIndirectX}}},
        MarkCase{"NopAbsoluteReads",
                 0xC000,
                 {0x0C, 0x00, 0x80},
                 0,
                 0,
                 {{0xC000, opcodeByte},
                  {0xC001, operandByte},
                  {0xC002, operandByte},
                  {0x8000, readAbsolute}}},
        MarkCase{"NopImmediateMarksItsByte",
                 0xC000,
                 {0x80, 0x55},
                 0,
                 0,
                 {{0xC000, opcodeByte}, {0xC001, immediateByte}}},
        MarkCase{"ImpliedInstruction", 0xC000, {0xE8, 0x55}, 0, 0, {{0xC000, opcodeByte}}},
        MarkCase{"OperandPastFFFFIsNotLogged", 0xFFFF, {0xA9}, 0, 0, {{0xFFFF, opcodeByte}}},
        MarkCase{"RamCodeReadingRom", 0x0300, {0xBD, 0x05, 0x80}, 1, 0, {{0x8006, readAbsoluteX}}},
        MarkCase{"RamCodeJumpingToRom", 0x0300, {0x4C, 0x00, 0xC0}, 0, 0, {{0xC000, jumpTarget}}},
        MarkCase{"CodeJustBelowRom", 0x7FFF, {0xA9, 0x05}, 0, 0, {}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// A log in which nothing ran still gets an entry for each PRG byte; the size comes from the image
// and not from what was executed. The dialog's filter and default extension are checked on the
// way.
TEST_F(CpuLogTest, AStartedAndStoppedLogIsAFullSizeFileOfZeros) {
  const std::string path = startLog(folder + "/empty.cpuLog.orv");
  EXPECT_TRUE(cpuLogActive);
  EXPECT_EQ(host.lastFilters.size(), 1u);
  EXPECT_EQ(host.lastFilters.at(0).text, "Cpu log");
  EXPECT_EQ(host.lastFilters.at(0).pattern, "*.cpuLog.orv");
  EXPECT_EQ(host.lastDefaultExtension, ".cpuLog.orv");
  EXPECT_EQ(stopAndRead(path), Marks{});
  EXPECT_FALSE(cpuLogActive);
  // Stopping again writes nothing and changes nothing.
  std::filesystem::remove(path);
  // The file was deleted just before, so a second write would show up as a new file.
  stopCpuLog();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The comparison covers the full suffix and respects case: upper.CPULOG.ORV gets a second suffix.
// Another extension is kept as part of the name, so game.nes becomes game.nes.cpuLog.orv and an
// image of that name is not overwritten.
TEST_F(CpuLogTest, TheChosenNameGetsTheSuffixUnlessItEndsInIt) {
  const struct {
    std::string answer, written;
  } cases[] = {
      {"plain", "plain.cpuLog.orv"},
      {"kept.cpuLog.orv", "kept.cpuLog.orv"},
      {"upper.CPULOG.ORV", "upper.CPULOG.ORV.cpuLog.orv"},
      {"x", "x.cpuLog.orv"},
      {"game.nes", "game.nes.cpuLog.orv"},
  };
  for (const auto& c : cases) {
    // The returned path is ignored here, because it is the answer and may differ from the name
    // written.
    startLog(folder + "/" + c.answer);
    stopCpuLog();
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.written)) << c.answer;
    // For a name that was kept, answer and written are the same file, which has just been found to
    // exist.
    if (c.answer != c.written) {
      EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.answer)) << c.answer;
    }
  }
}

// The instruction runs after the cancelled dialog, so its mark in the first file proves that the
// old log went on collecting and kept its path.
TEST_F(CpuLogTest, CancellingKeepsARunningLog) {
  const std::string path = startLog(folder + "/first.cpuLog.orv");
  host.answerCancel();
  runCommand(cmdStartCpuLog);
  EXPECT_TRUE(cpuLogActive);
  place(0xC000, {0xEA});
  machine.cpu.pc = 0xC000;
  executeOpcodeLogged(0xEA);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(stopAndRead(path), (Marks{{0xC000, opcodeByte}}));
}

// The second start replaces a running log without a stop in between. The first file must then be
// complete on disk, and the new log must begin empty rather than inherit the mark at $C000.
TEST_F(CpuLogTest, StartingAgainWritesTheRunningLogFirst) {
  const std::string first = startLog(folder + "/first.cpuLog.orv");
  place(0xC000, {0xEA});
  machine.cpu.pc = 0xC000;
  executeOpcodeLogged(0xEA);
  const std::string second = startLog(folder + "/second.cpuLog.orv");
  EXPECT_TRUE(cpuLogActive);
  std::vector<uint8_t> bytes = readFileBytes(first);
  // Fatal on a mismatch, since the next check indexes into the middle of the buffer.
  ASSERT_EQ(bytes.size(), 65536u);
  // $C000 is PRG byte $4000, and at two bytes per entry its low byte sits at file offset $8000.
  EXPECT_EQ(bytes[0x8000], opcodeByte);  // entry of $C000
  EXPECT_EQ(stopAndRead(second), Marks{});
}

// The flag is cleared after SetUp, so the buffer is still mapped and imageLoaded alone decides.
TEST_F(CpuLogTest, NothingHappensWithoutAnImage) {
  machine.imageLoaded = false;
  const std::string path = startLog(folder + "/none.cpuLog.orv");
  EXPECT_FALSE(cpuLogActive);
  stopCpuLog();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The folder does not exist, so the file cannot be created. Starting succeeds all the same, and
// the failure stays silent: the log ends, no file appears and no message box is shown.
TEST_F(CpuLogTest, AFileThatCannotBeOpenedStillCollectsAndWritesNothing) {
  const std::string path = startLog(folder + "/missing/folder/log.cpuLog.orv");
  EXPECT_TRUE(cpuLogActive);
  place(0xC000, {0xEA});
  machine.cpu.pc = 0xC000;
  executeOpcodeLogged(0xEA);
  stopCpuLog();
  EXPECT_FALSE(cpuLogActive);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(boxTexts().empty());
}

// Overwriting an existing log must be all or nothing. The 65536 bytes of the log exceed the limit,
// so writing breaks off part way, and the three old bytes must still be there afterwards.
TEST_F(CpuLogTest, AFailedWriteKeepsThePreviousFile) {
  const std::string path = writeFile("old.cpuLog.orv", {1, 2, 3});
  startLog(path);
  {
    // The limit lives in its own block so that it is lifted before the checks read files.
    FileSizeLimit limit(1024);  // the log is larger
    stopCpuLog();
  }

  EXPECT_FALSE(cpuLogActive);
  EXPECT_EQ(readFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  // Counts the regular files in the folder; game.nes is just a name set in SetUp, so the old log
  // is the one file expected.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file stays behind";
  EXPECT_TRUE(boxTexts().empty());
}

// LDA absolute takes 4 cycles and JMP 3, so 7 cycles run each pair once. The same pattern runs
// before, during and after the log at three addresses, and only the middle one may leave marks.
// $C010 gets two flags, as an opcode and as the target of the JMP that loops back to it.
TEST_F(CpuLogTest, RunCpuCyclesPicksTheLoggingInterpreterWhileActive) {
  place(0xC000, {0xAD, 0x00, 0x80, 0x4C, 0x00, 0xC0});  // LDA $8000; JMP $C000
  machine.cpu.pc = 0xC000;
  runCpuCycles(7);
  const std::string path = startLog(folder + "/run.cpuLog.orv");
  place(0xC010, {0xAD, 0x01, 0x80, 0x4C, 0x10, 0xC0});  // LDA $8001; JMP $C010
  machine.cpu.pc = 0xC010;
  runCpuCycles(7);
  const Marks marks = stopAndRead(path);
  place(0xC020, {0xAD, 0x02, 0x80, 0x4C, 0x20, 0xC0});
  machine.cpu.pc = 0xC020;
  runCpuCycles(7);  // after the stop: plain again, and no log to mark
  EXPECT_EQ(marks, (Marks{{0xC011, operandByte},
                          {0xC012, operandByte},
                          {0xC013, opcodeByte},
                          {0xC014, operandByte},
                          {0xC015, operandByte},
                          {0xC010, opcodeByte | jumpTarget},
                          {0x8001, readAbsolute}}));
}

// STA $8000 itself changes what $8000 shows. Its write mark must go to image byte 0, which was
// visible when the instruction began, and not to byte $4000, which the handler switches in. The
// LDA that follows reads through the new mapping and marks byte $4000.
TEST_F(CpuLogTest, MarksFollowTheMappingAsItWasBeforeTheAccess) {
  const std::string path = startLog(folder + "/switch.cpuLog.orv");
  // A mapper register at $8000 that switches window 16 to the second bank.
  static uint8_t* secondBank;
  // Held in a static because the handler is a lambda without captures and can reach the bank no
  // other way.
  secondBank = prg.data() + 0x4000;
  // Handlers cover 4 KB each, so index 8 is $8000-$8FFF, while read windows cover 2 KB, so index
  // 16 is $8000-$87FF.
  machine.writeHandlers[8] = [](uintptr_t, uintptr_t, uintptr_t) {
    machine.readPages[16] = secondBank;
  };
  place(0xC000, {0x8D, 0x00, 0x80, 0xAD, 0x00, 0x80});  // STA $8000; LDA $8000
  machine.cpu.pc = 0xC000;
  executeOpcodeLogged(0x8D);
  executeOpcodeLogged(0xAD);
  const Marks marks = stopAndRead(path);
  EXPECT_EQ(marks.at(0x8000), writeAbsolute);
  // Byte $4000 is entry $C000, which already holds the opcode mark of the STA, so the two flags
  // are combined: $0001 | $0008 = $0009.
  EXPECT_EQ(marks.at(0xC000), opcodeByte | readAbsolute);  // $8000 now shows image byte $4000
}

// Three reads test the two bounds of the log: the pointer must lie inside the image now loaded,
// and the position must lie inside the log, whose size was fixed at the start.
TEST_F(CpuLogTest, BytesOutsideTheImageOrPastTheLogMarkNothing) {
  const std::string path = startLog(folder + "/outside.cpuLog.orv");
  // Work RAM at $8000-$87FF, and another, larger image loaded while the log runs.
  machine.readPages[16] = workRam.data();
  std::vector<uint8_t> bigger(65536, 0xEA);
  // The image changes under the running log: it now has 65536 bytes, but the log keeps its 32768
  // entries, and stopAndRead still expects a file of that size.
  imageInfo.prgRom = bigger.data();
  imageInfo.prgBanks = 4;
  for (int window = 17; window < 32; ++window)
    machine.readPages[window] = bigger.data() + window * 2048;
  // $8800 shows image byte 34816, past the 32 KB log; $A000 shows byte
  // $1000, inside it, so only that read is marked (at entry $1000).
  machine.readPages[20] = bigger.data() + 0x1000;
  // The code sits in RAM so that its own bytes leave no marks and the three reads stand alone.
  place(0x0300, {0xAD, 0x00, 0x80, 0xAD, 0x00, 0x88, 0xAD, 0x00, 0xA0});
  machine.cpu.pc = 0x0300;
  for (int i = 0; i < 3; ++i) executeOpcodeLogged(pageRead(machine.cpu.pc));
  EXPECT_EQ(stopAndRead(path), (Marks{{0x9000, readAbsolute}}));
}

// Both resets take pc from the vector at $FFFC, and two cycles are enough for the NOP at $C000.
// The second run marks the same entry again, which changes nothing, and reading the vector leaves
// no mark.
TEST_F(CpuLogTest, TheLogSurvivesResets) {
  FakeMapper::install();
  const std::string path = startLog(folder + "/reset.cpuLog.orv");
  placeWord(0xFFFC, 0xC000);
  place(0xC000, {0xEA});
  hardReset();
  ASSERT_TRUE(cpuLogActive);
  runCpuCycles(2);
  softReset();
  runCpuCycles(2);
  EXPECT_EQ(stopAndRead(path), (Marks{{0xC000, opcodeByte}}));
}

}  // namespace

namespace {

// Uses the started-up machine and real image loading instead of the bare fixture. The log is
// indexed by image position, so marks from the second image land on entries that the first image's
// log already has.
TEST_F(MachineTest, TheLogSurvivesLoadingAnotherImage) {
  ASSERT_EQ(startUp(), 0);
  ImageBuilder first(2, 1);
  first.resetVector(0xC000);
  ASSERT_EQ(loadImageFile("first.nes", first.bytes()), 0);
  const std::string path = folder + "/first.cpuLog.orv";
  // Called directly with a path, so no dialog has to be answered.
  startCpuLog(path);
  ASSERT_TRUE(cpuLogActive);

  // A 16 KB image shows twice: $C000 is its byte 0, so entry 0 is marked.
  ImageBuilder second(1, 1);
  second.resetVector(0xC000).code(0xC000, {0xAD, 0x10, 0xC0});  // LDA $C010
  ASSERT_EQ(loadImageFile("second.nes", second.bytes()), 0);
  ASSERT_TRUE(cpuLogActive);
  // Four cycles are exactly the LDA absolute.
  runCpuCycles(4);
  stopCpuLog();

  const std::vector<uint8_t> log = readFileBytes(path);
  ASSERT_EQ(log.size(), 65536u) << "the size of the image the log started with";
  // Keyed by image position here, because with a 16 KB image two CPU addresses share one entry:
  // $C010 and $8010 are both byte $10.
  std::map<size_t, uint16_t> marks;
  for (size_t i = 0; i < log.size(); i += 2)
    if (log[i] | log[i + 1]) marks[i / 2] = static_cast<uint16_t>(log[i] | log[i + 1] << 8);
  EXPECT_EQ(marks, (std::map<size_t, uint16_t>{
                       {0, opcodeByte}, {1, operandByte}, {2, operandByte}, {0x10, readAbsolute}}));
}

}  // namespace
