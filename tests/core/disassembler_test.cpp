// The disassembler: a known byte sequence with a known code/data log, and
// the trace lines of nestest against its reference log.
#include "core/disassembler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "core/cpu.h"
#include "core/cpu_instructions.h"
#include "core/cpu_trace.h"
#include "tests/core/cpu_fixture.h"

namespace {

using namespace cpu6502;

// Memory of the test's own: bytes from $8000 and the log flags they carry.
struct FakeCode {
  std::map<uint16_t, uint8_t> bytes;
  std::map<uint16_t, uint16_t> flags;

  CodeView view() const {
    return CodeView{[this](uint16_t a) { return bytes.count(a) ? bytes.at(a) : uint8_t{0xFF}; },
                    [this](uint16_t a) { return flags.count(a) ? flags.at(a) : uint16_t{0}; },
                    [](uint16_t a) -> std::optional<uint32_t> {
                      if (a < 0x8000) return std::nullopt;
                      return 0x4000u + (a & 0x3FFF);  // bank 1 of the image
                    }};
  }
  void put(uint16_t address, std::vector<uint8_t> values, uint16_t firstFlags = 0) {
    for (size_t i = 0; i < values.size(); ++i)
      bytes[static_cast<uint16_t>(address + i)] = values[i];
    if (firstFlags) flags[address] = firstFlags;
  }
};

struct ListingCase {
  uint16_t address;
  const char* text;
  const char* label;
  bool data;
};

// $8000 LDA #$05 (executed, reached by the reset vector)
// $8002 STA $0200 (executed)
// $8005 BNE $8000 (executed, taken back to $8000)
// $8007 FF 10: read as data through abs,X
// $8009 JSR $8012: never executed, decoded as code all the same
// $800C LDA $1234: its operand bytes hold a known instruction start, so the
//       first byte shows as data and decoding falls in step at $800D
// $800D ASL A (executed), $800E a jam, the IRQ vector's target
// $800F ORA ($44),Y
// $8011 6C: as JMP (ind) it would swallow the known RTS at $8012
// $8012 RTS, the target of the JSR and of the NMI vector, whose name it takes
const ListingCase listingCases[] = {
    {0x8000, "LDA #$05", "RESET", false}, {0x8002, "STA $0200", "", false},
    {0x8005, "BNE $8000", "", false},     {0x8007, ".byte $FF", "", true},
    {0x8008, ".byte $10", "", true},      {0x8009, "JSR $8012", "", false},
    {0x800C, ".byte $AD", "", true},      {0x800D, "ASL A", "", false},
    {0x800E, "*JAM", "IRQ", false},       {0x800F, "ORA ($44),Y", "", false},
    {0x8011, ".byte $6C", "", true},      {0x8012, "RTS", "NMI", false},
};

FakeCode knownCode() {
  FakeCode code;
  code.put(0x8000, {0xA9, 0x05}, opcodeByte | branchTarget);
  code.put(0x8002, {0x8D, 0x00, 0x02}, opcodeByte);
  code.put(0x8005, {0xD0, 0xF9}, opcodeByte);
  code.put(0x8007, {0xFF}, readAbsoluteX);
  code.put(0x8008, {0x10}, readAbsoluteX);
  code.put(0x8009, {0x20, 0x12, 0x80});
  code.put(0x800C, {0xAD});
  code.put(0x800D, {0x0A}, opcodeByte);
  code.put(0x800E, {0x02});
  code.put(0x800F, {0x11, 0x44});
  code.put(0x8011, {0x6C});
  code.put(0x8012, {0x60}, opcodeByte);
  code.put(0xFFFA, {0x12, 0x80, 0x00, 0x80, 0x0E, 0x80});  // NMI $8012, RESET $8000, IRQ $800E
  return code;
}

TEST(Disassembler, ReadsKnownBytesAsTheLogSaysAndLabelsTargets) {
  const FakeCode code = knownCode();
  const std::vector<ListingLine> lines =
      disassemble(code.view(), 0x8000, static_cast<int>(std::size(listingCases)));
  ASSERT_EQ(lines.size(), std::size(listingCases));
  for (size_t i = 0; i < lines.size(); ++i) {
    const ListingCase& expected = listingCases[i];
    SCOPED_TRACE(expected.text);
    EXPECT_EQ(lines[i].address, expected.address);
    EXPECT_EQ(lines[i].text, expected.text);
    EXPECT_EQ(lines[i].data, expected.data);
    EXPECT_EQ(lines[i].label, expected.label);
    EXPECT_EQ(lines[i].romPosition, 0x4000u + (expected.address & 0x3FFF));
  }
}

TEST(Disassembler, TheLinesBeforePcLandOnIt) {
  const FakeCode code = knownCode();
  const std::vector<ListingLine> lines = listingAround(code.view(), 0x800F, 4, 2);
  std::vector<uint16_t> addresses;
  for (const ListingLine& line : lines) addresses.push_back(line.address);
  EXPECT_EQ(addresses,
            (std::vector<uint16_t>{0x8009, 0x800C, 0x800D, 0x800E, 0x800F, 0x8011, 0x8012}));
}

struct TextCase {
  std::vector<uint8_t> code;
  const char* text;
};

TEST(Disassembler, WritesEveryAddressingModeAsTheCpuLogLinesDo) {
  const TextCase cases[] = {
      {{0xEA}, "NOP"},
      {{0x4A}, "LSR A"},
      {{0xA9, 0x05}, "LDA #$05"},
      {{0xA5, 0x10}, "LDA $10"},
      {{0xB5, 0x10}, "LDA $10,X"},
      {{0xB6, 0x10}, "LDX $10,Y"},
      {{0xAD, 0x34, 0x12}, "LDA $1234"},
      {{0xBD, 0x34, 0x12}, "LDA $1234,X"},
      {{0xB9, 0x34, 0x12}, "LDA $1234,Y"},
      {{0xA1, 0x10}, "LDA ($10,X)"},
      {{0xB1, 0x10}, "LDA ($10),Y"},
      {{0x6C, 0x00, 0x02}, "JMP ($0200)"},
      {{0x10, 0xFE}, "BPL $C000"},  // at $C000: a branch to itself
      // Undocumented ones are marked.
      {{0x80, 0x12}, "*NOP #$12"},
      {{0x1C, 0x34, 0x12}, "*NOP $1234,X"},
      {{0xB3, 0x10}, "*LAX ($10),Y"},
      {{0xEB, 0x01}, "*SBC #$01"},
      {{0x9E, 0x34, 0x12}, "*SHX $1234,Y"},
      {{0x02}, "*JAM"},
  };
  for (const TextCase& c : cases) {
    uint8_t bytes[3] = {};
    std::copy(c.code.begin(), c.code.end(), bytes);
    EXPECT_EQ(instructionText(0xC000, bytes), c.text);
    EXPECT_EQ(instructionLength(bytes[0]), static_cast<int>(c.code.size())) << c.text;
  }
}

TEST(Disassembler, OperandsTakeTheirNamesAndTargetsTheirLabels) {
  const std::map<uint16_t, std::string> known = {
      {0x0010, "pointer"}, {0x1234, "table"}, {0x0200, "vector"}, {0xC010, "loop"}};
  const OperandNames names = [&](uint16_t address) {
    auto found = known.find(address);
    return found != known.end() ? found->second : std::string(registerName(address));
  };
  const TextCase cases[] = {
      {{0xA5, 0x10}, "LDA pointer"},       {{0xB1, 0x10}, "LDA (pointer),Y"},
      {{0xA1, 0x10}, "LDA (pointer,X)"},   {{0xB5, 0x10}, "LDA pointer,X"},
      {{0xBD, 0x34, 0x12}, "LDA table,X"}, {{0x6C, 0x00, 0x02}, "JMP (vector)"},
      {{0x8D, 0x00, 0x20}, "STA PPUCTRL"}, {{0x8D, 0x14, 0x40}, "STA OAMDMA"},
      {{0xAD, 0x00, 0x03}, "LDA $0300"},   {{0xA9, 0x10}, "LDA #$10"},
      {{0x10, 0xFE}, "BPL LC000"},         {{0xD0, 0x0E}, "BNE loop"},
      {{0x20, 0x12, 0x80}, "JSR L8012"},   {{0x4C, 0x34, 0x12}, "JMP table"},
  };
  for (const TextCase& c : cases) {
    uint8_t bytes[3] = {};
    std::copy(c.code.begin(), c.code.end(), bytes);
    EXPECT_EQ(instructionText(0xC000, bytes, names), c.text);
  }
}

TEST(Disassembler, LinesTakeTheirSymbolsCommentsAndSource) {
  FakeCode code = knownCode();
  CodeView view = code.view();
  const Symbol start{"start", "power on", 0x8000, 1};
  view.symbolAt = [&](uint16_t address) { return address == 0x8000 ? &start : nullptr; };
  view.operandName = [](uint16_t address) { return std::string(address == 0x8000 ? "start" : ""); };
  view.sourceAt = [](uint16_t address) -> std::optional<SourceText> {
    if (address != 0x8002) return std::nullopt;
    return SourceText{"game.s:7", "  sta $0200"};
  };
  const std::vector<ListingLine> lines = disassemble(view, 0x8000, 3);
  EXPECT_EQ(lines[0].label, "start") << "the symbol goes before the vector's name";
  EXPECT_EQ(lines[0].comment, "power on");
  EXPECT_FALSE(lines[0].source);
  ASSERT_TRUE(lines[1].source);
  EXPECT_EQ(lines[1].source->where, "game.s:7");
  EXPECT_EQ(lines[2].text, "BNE start");
}

// nestest in automation mode: every trace line equals the reference's but
// for the PPU column, whose frame begins at another place, and the name the
// reference gives ISC.
class TraceLines : public CpuTest {};

TEST_F(TraceLines, FollowNestestsReferenceLog) {
  const std::string image = sharedRom("nestest.nes");
  const std::string reference = sharedRom("nestest.log");
  if (image.empty() || reference.empty()) GTEST_SKIP() << "../shared/roms is absent";
  std::vector<uint8_t> prg = readFileBytes(image);
  prg.erase(prg.begin(), prg.begin() + 16);
  prg.resize(16384);
  mapPrg(prg.data(), 16384);
  machine.cpu.pc = 0xC000;
  machine.cpu.s = 0xFD;
  decomposeStatus(0x24);
  machine.cycleCount = 7;

  std::ifstream in(reference);
  std::string expected;
  auto withoutPpu = [](std::string line) {
    const size_t ppu = line.find("PPU:");
    return ppu == std::string::npos ? line : line.erase(ppu, 12);
  };
  int line = 0;
  while (std::getline(in, expected)) {
    ++line;
    if (const size_t isb = expected.find("*ISB"); isb != std::string::npos)
      expected.replace(isb, 4, "*ISC");
    // The reference shows the sound registers as FF; the trace leaves out
    // bytes whose reading has side effects.
    expected =
        std::regex_replace(expected, std::regex(R"((\$40[01][0-9A-F]) = FF(  +))"), "$1$2     ");
    const std::string traced = traceLine(machine.cpu.pc, machine.cycleCount);
    ASSERT_EQ(withoutPpu(traced), withoutPpu(expected)) << "line " << line;
    step();
  }
  EXPECT_EQ(line, 8991);
}

}  // namespace
