// nestest in its automation mode (PC = $C000) against its reference trace:
// PC, A, X, Y, P, SP and the cycle count before every instruction, the
// documented ones first and then its page of undocumented ones.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/shell.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/cpu.h"
#include "core/cpu_log.h"
#include "core/memory_areas.h"
#include "tests/core/cpu_fixture.h"

namespace {

struct TraceLine {
  unsigned pc, a, x, y, p, sp;
  unsigned long cycles;
};

bool parseTraceLine(const std::string& line, TraceLine& out) {
  const size_t registers = line.find("A:");
  const size_t cycles = line.find("CYC:");
  if (registers == std::string::npos || cycles == std::string::npos) return false;
  return std::sscanf(line.c_str(), "%4x", &out.pc) == 1 &&
         std::sscanf(line.c_str() + registers, "A:%2x X:%2x Y:%2x P:%2x SP:%2x", &out.a, &out.x,
                     &out.y, &out.p, &out.sp) == 5 &&
         std::sscanf(line.c_str() + cycles, "CYC:%lu", &out.cycles) == 1;
}

// The trace's lines before its first undocumented opcode, and all of them.
constexpr int documentedLines = 5003;
constexpr int allLines = 8991;

// Runs the first `lines` lines of the trace with one of the two interpreters.
void followTrace(const std::string& traceFile, void (*execute)(uint8_t), int lines) {
  std::ifstream trace(traceFile);
  std::string text;
  int line = 0;
  while (line < lines && std::getline(trace, text)) {
    ++line;
    TraceLine expected{};
    ASSERT_TRUE(parseTraceLine(text, expected)) << "line " << line << ": " << text;
    const CpuRegisters& r = machine.cpu;
    ASSERT_EQ(r.pc, expected.pc) << "line " << line << ": " << text;
    ASSERT_EQ(r.a, expected.a) << "line " << line << ": " << text;
    ASSERT_EQ(r.x, expected.x) << "line " << line << ": " << text;
    ASSERT_EQ(r.y, expected.y) << "line " << line << ": " << text;
    ASSERT_EQ(composeStatus(false), expected.p) << "line " << line << ": " << text;
    ASSERT_EQ(r.s, expected.sp) << "line " << line << ": " << text;
    ASSERT_EQ(machine.cycleCount, expected.cycles) << "line " << line << ": " << text;
    execute(machine.readPages[r.pc >> 11][r.pc & 0x7FF]);
  }
  EXPECT_EQ(line, lines);
}

// The documented part: no undocumented opcode ran, and the tests' failure
// code in $02 is 0.
void followDocumentedPart(const std::string& traceFile, void (*execute)(uint8_t),
                          const uint8_t* ram) {
  followTrace(traceFile, execute, documentedLines);
  EXPECT_EQ(machine.badOpcodeAddress, -1);
  EXPECT_EQ(ram[2], 0);
}

// Automation mode: start at $C000 with the state the trace begins with.
void enterAutomationMode() {
  machine.cpu.pc = 0xC000;
  machine.cpu.s = 0xFD;
  decomposeStatus(0x24);
  machine.cycleCount = 7;
}

}  // namespace

class NestestTest : public CpuTest {
 protected:
  void SetUp() override {
    CpuTest::SetUp();
    imageFile = sharedRom("nestest.nes");
    traceFile = sharedRom("nestest.log");
    if (imageFile.empty() || traceFile.empty()) GTEST_SKIP() << "../shared/roms is absent";
    const std::vector<uint8_t> image = readFileBytes(imageFile);
    ASSERT_GE(image.size(), 16u + 16384u);
    ASSERT_EQ(image[4], 1) << "nestest has one 16 KB PRG bank";
    nestestPrg.assign(image.begin() + 16, image.begin() + 16 + 16384);
    mapPrg(nestestPrg.data(), 16384);
    enterAutomationMode();
  }

  std::string imageFile, traceFile;
  std::vector<uint8_t> nestestPrg;
};

TEST_F(NestestTest, DocumentedOpcodesFollowTheReferenceTrace) {
  followDocumentedPart(traceFile, executeOpcode, ram);
}

TEST_F(NestestTest, UndocumentedOpcodesFollowTheReferenceTrace) {
  followTrace(traceFile, executeOpcode, allLines);
  // The undocumented-opcode tests leave their failure code in $03.
  EXPECT_EQ(ram[2], 0);
  EXPECT_EQ(ram[3], 0);
  EXPECT_NE(machine.badOpcodeAddress, -1);
}

TEST_F(NestestTest, TheLoggingInterpreterFollowsTheSameTrace) {
  imageInfo.prgRom = nestestPrg.data();
  imageInfo.prgBanks = 1;
  machine.imageLoaded = true;
  setImagePath(imageFile);
  const std::string logPath = folder + "/nestest.cpuLog.orv";
  startCpuLog(logPath);
  ASSERT_TRUE(cpuLogActive);
  followDocumentedPart(traceFile, executeOpcodeLogged, ram);
  stopCpuLog();

  const std::vector<uint8_t> log = readFileBytes(logPath);
  ASSERT_EQ(log.size(), 32768u);
  auto entry = [&log](uint16_t address) {
    return log[(address & 0x3FFF) * 2] | log[(address & 0x3FFF) * 2 + 1] << 8;
  };
  EXPECT_EQ(entry(0xC000), 0x0001);  // JMP $C5F5: opcode
  EXPECT_EQ(entry(0xC001), 0x0002);  // and its operand
  EXPECT_EQ(entry(0xC5F5), 0x4001);  // its target, then an opcode
  EXPECT_EQ(entry(0xC5F6), 0x0004);  // LDX #$00's immediate byte
  size_t marked = 0;
  for (size_t i = 0; i < log.size(); i += 2) marked += (log[i] | log[i + 1]) != 0;
  EXPECT_GT(marked, 3000u);
}

// The whole machine: the image loaded as the Open command loads it, mapped by
// the plug-in through the host table, reset by the hard reset.
TEST_F(MachineTest, NestestLoadedAndResetFollowsTheReferenceTrace) {
  const std::string imageFile = sharedRom("nestest.nes");
  const std::string traceFile = sharedRom("nestest.log");
  if (imageFile.empty() || traceFile.empty()) GTEST_SKIP() << "../shared/roms is absent";
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("nestest.nes", readFileBytes(imageFile)), 0);
  ASSERT_TRUE(machine.imageLoaded);
  EXPECT_EQ(machine.cpu.s, 0xFD);
  EXPECT_EQ(machine.cpu.pc, 0xC004) << "nestest's reset vector";
  enterAutomationMode();
  followDocumentedPart(traceFile, executeOpcode, memoryAreas.internalRam);
}
