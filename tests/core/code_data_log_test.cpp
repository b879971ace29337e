// The code/data log in the common .cdl form: a known run's file compared
// byte for byte with one written by hand from the test program's layout,
// read back, and refused at another size.
#include "core/code_data_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/cpu_instructions.h"
#include "tests/support/machine_fixture.h"

namespace {

// The log's expected bytes depend on where the test program's labels lie, so SetUp reads them from
// the label file instead of fixing the addresses here.
class CodeDataLogTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("cdl_layout.nes", readFileBytes(testRom("cdl_layout.nes"))), 0);
    labels = testRomLabels("cdl_layout");
    // Checked first because labels.at throws for a missing name.
    ASSERT_TRUE(labels.count("table"));
  }

  // What cdl_layout.s makes of the log, written from its layout.
  std::vector<uint8_t> expectedLog() {
    // The log is 32768 bytes for PRG followed by 8192 for CHR, 40960 in all.
    std::vector<uint8_t> prg(0x8000, 0), chr(0x2000, 0);
    // PRG fills $8000-$FFFF, so a label's index is its address less $8000: $E000 becomes 0x6000.
    auto at = [&](const char* label) { return labels.at(label) - 0x8000u; };
    for (uint32_t i = at("reset"); i < at("vector"); ++i) prg[i] = cdl::code;  // slot 0
    prg[at("target")] |= cdl::indirectCode;
    prg[at("vector")] = prg[at("vector") + 1] = cdl::data;
    // Bits 2 and 3 hold the number of the 8 KB slot the byte was read through, so slot 3 gives
    // 0x0C. Slot 0 adds nothing, which is why the code above needs no such bits.
    const uint8_t slot3 = 3 << 2;  // $E000-$FFFF
    prg[at("table")] = cdl::data | slot3;
    // The byte at table + 1 is skipped on purpose: the program does not read it, so it must stay
    // 0.
    prg[at("table") + 2] = cdl::data | slot3;
    prg[at("table") + 3] = cdl::data | cdl::indirectData | slot3;
    chr[0x10] = chr[0x11] = cdl::readByCpu;
    prg.insert(prg.end(), chr.begin(), chr.end());
    return prg;
  }

  std::map<std::string, uint16_t> labels;
};

TEST_F(CodeDataLogTest, AKnownRunGivesTheFileItsLayoutSays) {
  ASSERT_TRUE(startCodeDataLog());
  runForFrames(2);
  // Stopping ends the recording but keeps the marks, which the checks below still read.
  stopCodeDataLog();
  EXPECT_EQ(codeDataLogBytes(), expectedLog());

  const std::string path = folder + "/run.cdl";
  std::string error;
  ASSERT_TRUE(writeCodeDataLog(path, error)) << error;
  EXPECT_EQ(readFileBytes(path), expectedLog());

  EXPECT_EQ(codeDataLogFlagsAt(labels.at("reset")), cpu6502::opcodeByte);
  // The flags in memory tell an opcode from its operand, while the file form marks both as code.
  EXPECT_EQ(codeDataLogFlagsAt(labels.at("reset") + 2), cpu6502::operandByte);
  EXPECT_EQ(codeDataLogFlagsAt(labels.at("table")), cpu6502::readAbsolute);
  EXPECT_EQ(codeDataLogFlagsAt(labels.at("table") + 1), 0);
}

TEST_F(CodeDataLogTest, AFileReadInAddsItsMarksAndOneOfAnotherSizeIsRefused) {
  std::vector<uint8_t> file = expectedLog();
  const std::string path = writeFile("known.cdl", file);
  std::string error;
  ASSERT_TRUE(readCodeDataLog(path, error)) << error;
  EXPECT_EQ(codeDataLogBytes(), file);
  EXPECT_EQ(codeDataLogFlagsAt(labels.at("table")), cpu6502::readAbsolute);
  EXPECT_EQ(codeDataLogFlagsAt(labels.at("reset")), 0)
      << "a file does not say where instructions start";

  // The PRG part alone is a log too; bits the form does not know are left out.
  std::vector<uint8_t> prgOnly(0x8000, 0);
  // Bit 7 is not one the log keeps, so this byte must read back as code alone.
  prgOnly[0x100] = 0x80 | cdl::code;
  ASSERT_TRUE(readCodeDataLog(writeFile("prg.cdl", prgOnly), error)) << error;
  EXPECT_EQ(codeDataLogBytes()[0x100], cdl::code);

  // One byte short, 40959, matches neither the full log nor the PRG part alone.
  file.pop_back();
  EXPECT_FALSE(readCodeDataLog(writeFile("short.cdl", file), error));
  EXPECT_EQ(error, "it holds 40959 bytes, the image's log 40960 (or 32768 without CHR)");
  EXPECT_FALSE(readCodeDataLog(folder + "/missing.cdl", error));
  EXPECT_EQ(error, "it could not be read");
}

TEST_F(CodeDataLogTest, AnotherImageStartsAfresh) {
  ASSERT_TRUE(startCodeDataLog());
  runForFrames(1);
  // The log is still running here, so the change of image itself has to clear the marks.
  ASSERT_EQ(loadImageFile("smoke.nes", readFileBytes(testRom("smoke.nes"))), 0);
  runForFrames(1);
  const std::vector<uint8_t> bytes = codeDataLogBytes();
  ASSERT_FALSE(bytes.empty());
  // The offset comes from the first image's labels but is looked up in the new image's log, where
  // a leftover mark would show.
  EXPECT_EQ(bytes[labels.at("table") - 0x8000], 0) << "nothing of the last image's marks";
  stopCodeDataLog();
}

}  // namespace
