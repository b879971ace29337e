// The 105 undocumented opcodes as the NMOS 2A03 runs them (their costs are
// in the cost table of instructions_test.cpp): what they do to registers,
// flags and memory, the unstable stores' high-byte AND and address
// corruption, the NOPs' reads, and the jams.
#include <string>

#include "app/main_window.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/memory_areas.h"
#include "platform/command_ids.h"
#include "ppu/ppu_state.h"
#include "tests/core/cpu_fixture.h"

namespace {

struct ResultCase {
  const char* name;
  std::vector<uint8_t> code;  // placed at $C000; memory operands at $0030
  uint8_t a, x, s, p;         // before; p without bits 4 and 5
  uint8_t m;                  // the byte at $0030 before
  uint8_t aOut, xOut, sOut, pOut, mOut;
};

const ResultCase resultCases[] = {
    {"SLO shifts, then ORs", {0x07, 0x30}, 0x02, 0, 0xFD, 0x00, 0x81, 0x02, 0, 0xFD, 0x01, 0x02},
    {"RLA rotates, then ANDs", {0x27, 0x30}, 0xFF, 0, 0xFD, 0x01, 0x80, 0x01, 0, 0xFD, 0x01, 0x01},
    {"SRE shifts, then EORs", {0x47, 0x30}, 0xFF, 0, 0xFD, 0x00, 0x03, 0xFE, 0, 0xFD, 0x81, 0x01},
    {"RRA adds with the carry it rotated out",
     {0x67, 0x30},
     0xFF,
     0,
     0xFD,
     0x00,
     0x01,
     0x00,
     0,
     0xFD,
     0x03,
     0x00},
    {"RRA without carry", {0x67, 0x30}, 0x10, 0, 0xFD, 0x01, 0x02, 0x91, 0, 0xFD, 0x80, 0x81},
    {"SAX stores A AND X, flags alone",
     {0x87, 0x30},
     0xF0,
     0x3C,
     0xFD,
     0x80,
     0x00,
     0xF0,
     0x3C,
     0xFD,
     0x80,
     0x30},
    {"LAX loads A and X", {0xA7, 0x30}, 0x00, 0x00, 0xFD, 0x00, 0x80, 0x80, 0x80, 0xFD, 0x80, 0x80},
    {"DCP decrements, then compares",
     {0xC7, 0x30},
     0x0F,
     0,
     0xFD,
     0x00,
     0x10,
     0x0F,
     0,
     0xFD,
     0x03,
     0x0F},
    {"ISC increments, then subtracts",
     {0xE7, 0x30},
     0x20,
     0,
     0xFD,
     0x01,
     0x0F,
     0x10,
     0,
     0xFD,
     0x01,
     0x10},
    {"ANC copies N into C", {0x0B, 0x80}, 0xFF, 0, 0xFD, 0x00, 0, 0x80, 0, 0xFD, 0x81, 0},
    {"ANC at $2B", {0x2B, 0x7F}, 0xFF, 0, 0xFD, 0x01, 0, 0x7F, 0, 0xFD, 0x00, 0},
    {"ALR ANDs, then shifts right", {0x4B, 0x03}, 0xFF, 0, 0xFD, 0x00, 0, 0x01, 0, 0xFD, 0x01, 0},
    // ARR: C from bit 6 of the result, V from bit 6 XOR bit 5.
    {"ARR rotates the carry in", {0x6B, 0xFF}, 0xC0, 0, 0xFD, 0x01, 0, 0xE0, 0, 0xFD, 0x81, 0},
    {"ARR sets V", {0x6B, 0xFF}, 0x40, 0, 0xFD, 0x00, 0, 0x20, 0, 0xFD, 0x40, 0},
    {"AXS subtracts from A AND X",
     {0xCB, 0x01},
     0x0F,
     0xF3,
     0xFD,
     0x00,
     0,
     0x0F,
     0x02,
     0xFD,
     0x01,
     0},
    {"AXS borrows without the carry in",
     {0xCB, 0x05},
     0x0F,
     0xF3,
     0xFD,
     0x01,
     0,
     0x0F,
     0xFE,
     0xFD,
     0x80,
     0},
    {"SBC at $EB", {0xEB, 0x01}, 0x10, 0, 0xFD, 0x01, 0, 0x0F, 0, 0xFD, 0x01, 0},
    // LXA and ANE OR A with the chip's constant first.
    {"LXA loads the immediate byte",
     {0xAB, 0x5A},
     0x0F,
     0,
     0xFD,
     0x00,
     0,
     0x5A,
     0x5A,
     0xFD,
     0x00,
     0},
    {"ANE", {0x8B, 0xFF}, 0x00, 0xF0, 0xFD, 0x00, 0, 0xE0, 0xF0, 0xFD, 0x80, 0},
    {"LAS ANDs with S into A, X and S",
     {0xBB, 0x30, 0x00},
     0x00,
     0x00,
     0x3F,
     0x00,
     0xF0,
     0x30,
     0x30,
     0x30,
     0x00,
     0xF0},
    {"NOP $30 changes nothing",
     {0x04, 0x30},
     0x12,
     0x34,
     0xFD,
     0xC3,
     0x56,
     0x12,
     0x34,
     0xFD,
     0xC3,
     0x56},
};

class UndocumentedResult : public CpuTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(UndocumentedResult, LeavesTheRegistersFlagsAndMemoryAsTheChip) {
  const ResultCase& c = GetParam();
  place(0xC000, c.code);
  ram[0x30] = c.m;
  machine.cpu.a = c.a;
  machine.cpu.x = c.x;
  machine.cpu.y = 0;
  machine.cpu.s = c.s;
  decomposeStatus(c.p);
  runAt(0xC000);
  EXPECT_EQ(machine.cpu.a, c.aOut);
  EXPECT_EQ(machine.cpu.x, c.xOut);
  EXPECT_EQ(machine.cpu.s, c.sOut);
  EXPECT_EQ(composeStatus(false) & ~0x20, c.pOut);
  EXPECT_EQ(ram[0x30], c.mOut);
}

INSTANTIATE_TEST_SUITE_P(Operations, UndocumentedResult, ::testing::ValuesIn(resultCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(CpuTest, UnstableStoresAndWithTheHighByteAndCorruptACrossedAddress) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t a, x, y;
    uint16_t written;  // where the value lands
    uint8_t value;
  };
  placeWord(0x40, 0x02FF);
  placeWord(0x42, 0x0200);
  const Case cases[] = {
      // Without a crossing: the register AND ($02 + 1).
      {"SHX", {0x9E, 0x00, 0x02}, 0, 0xFF, 0x01, 0x0201, 0x03},
      {"SHY", {0x9C, 0x00, 0x02}, 0, 0x01, 0xFF, 0x0201, 0x03},
      {"SHA abs,Y", {0x9F, 0x00, 0x02}, 0xFF, 0xF7, 0x01, 0x0201, 0x03},
      {"SHA (zp),Y", {0x93, 0x42}, 0x0E, 0xFF, 0x01, 0x0201, 0x02},
      // Crossing into page $03: the value becomes the address's high byte.
      {"SHX crossing", {0x9E, 0xFF, 0x02}, 0, 0x05, 0x02, 0x0101, 0x01},
      {"SHY crossing", {0x9C, 0xFF, 0x02}, 0, 0x02, 0x05, 0x0101, 0x01},
      {"SHA abs,Y crossing", {0x9F, 0xFF, 0x02}, 0x0F, 0xF5, 0x02, 0x0101, 0x01},
      {"SHA (zp),Y crossing", {0x93, 0x40}, 0x0F, 0xF5, 0x02, 0x0101, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint16_t at : {0x0101, 0x0201, 0x0301}) ram[at] = 0xEE;
    machine.cpu.a = c.a;
    machine.cpu.x = c.x;
    machine.cpu.y = c.y;
    place(0xC000, c.code);
    runAt(0xC000);
    for (uint16_t at : {0x0101, 0x0201, 0x0301})
      EXPECT_EQ(ram[at], at == c.written ? c.value : 0xEE) << std::hex << at;
  }

  // TAS sets S to A AND X, then stores S AND ($02 + 1).
  machine.cpu.a = 0xF3;
  machine.cpu.x = 0x3F;
  machine.cpu.y = 0x01;
  place(0xC000, {0x9B, 0x00, 0x02});
  runAt(0xC000);
  EXPECT_EQ(machine.cpu.s, 0x33);
  EXPECT_EQ(ram[0x0201], 0x03);
}

TEST_F(CpuTest, UndocumentedNopsMakeTheirReads) {
  // A read of $2002 clears the VBlank flag, also from a NOP.
  for (const std::vector<uint8_t>& code :
       {std::vector<uint8_t>{0x0C, 0x02, 0x20}, std::vector<uint8_t>{0x1C, 0x00, 0x20}}) {
    ppu.vblankFlag = 0x80;
    machine.cpu.x = 0x02;
    place(0xC000, code);
    runAt(0xC000);
    EXPECT_EQ(ppu.vblankFlag, 0) << std::hex << int(code[0]);
  }
  // The one-byte ones read nothing.
  ppu.vblankFlag = 0x80;
  place(0xC000, {0x1A, 0x02, 0x20});
  runAt(0xC000);
  EXPECT_EQ(ppu.vblankFlag, 0x80);
}

TEST_F(CpuTest, UndocumentedReadModifyWritesWriteTheOldValueThenTheNew) {
  for (int page = 0; page < 16; ++page) machine.writeHandlers[page] = recordWrite;
  prg[0x0000] = 0x81;  // the byte seen at $8000
  const std::pair<std::vector<uint8_t>, uint8_t> cases[] = {
      {{0x0F, 0x00, 0x80}, 0x02},  // SLO
      {{0xCF, 0x00, 0x80}, 0x80},  // DCP
      {{0xEF, 0x00, 0x80}, 0x82},  // ISC
      {{0x6F, 0x00, 0x80}, 0x40},  // RRA, carry clear
  };
  for (const auto& [code, result] : cases) {
    recordedWrites.clear();
    machine.cpu.carry = 0;
    place(0xC000, code);
    runAt(0xC000);
    EXPECT_EQ(recordedWrites, (std::vector<RecordedWrite>{{8, 0, 0x81}, {8, 0, result}}))
        << std::hex << int(code[0]);
  }
}

TEST_F(CpuTest, EveryUndocumentedOpcodeAndOnlyThoseMarksTheBadOpcodeAddress) {
  int marking = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    machine.badOpcodeAddress = -1;
    resetCpu();
    machine.cpu.s = 0xFD;
    place(0xC100, {static_cast<uint8_t>(opcode), 0x10, 0x02});
    runAt(0xC100);
    if (machine.badOpcodeAddress == 0xC100)
      ++marking;
    else
      EXPECT_EQ(machine.badOpcodeAddress, -1) << std::hex << opcode;
  }
  EXPECT_EQ(marking, 105);
  machine.badOpcodeAddress = -1;
  place(0xC100, {0xEA});
  runAt(0xC100);
  EXPECT_EQ(machine.badOpcodeAddress, -1) << "the documented NOP";
}

TEST_F(CpuTest, AJamStopsTheCpuUntilAReset) {
  placeWord(0xFFFA, 0x9000);
  placeWord(0xFFFC, 0x8000);
  place(0x8000, {0xE8});  // INX
  place(0xC000, {0x02});
  machine.cpu.pc = 0xC000;
  runCpuCycles(100);
  EXPECT_EQ(machine.cpu.pc, 0xC000);
  EXPECT_EQ(machine.cycleCount, 100u) << "the budget passes";
  EXPECT_EQ(machine.badOpcodeAddress, 0xC000);

  // Interrupts find nothing to enter.
  const uint8_t s = machine.cpu.s;
  enterNmi();
  enterIrq();
  EXPECT_EQ(machine.cpu.pc, 0xC000);
  EXPECT_EQ(machine.cpu.s, s);
  EXPECT_EQ(machine.cycleCount, 100u);
  runCpuCycles(50);
  EXPECT_EQ(machine.cpu.pc, 0xC000);
  EXPECT_EQ(machine.cycleCount, 150u);

  // Every jam opcode does it.
  for (uint8_t opcode : {0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2}) {
    place(0xC000, {opcode});
    machine.cpu.pc = 0xC000;
    runCpuCycles(10);
    EXPECT_EQ(machine.cpu.pc, 0xC000) << std::hex << int(opcode);
  }

  resetCpu();
  EXPECT_EQ(machine.cpu.pc, 0x8000);
  const uint8_t x = machine.cpu.x;
  runCpuCycles(2);
  EXPECT_EQ(machine.cpu.x, static_cast<uint8_t>(x + 1)) << "the CPU runs again";
  enterNmi();
  EXPECT_EQ(machine.cpu.pc, 0x9000);
}

}  // namespace

namespace {

// A jam on the whole machine: frames, picture and sound go on, the NMI is not
// taken, and a reset starts the program again.
TEST_F(MachineTest, AJammedMachineRunsItsFramesUntilAReset) {
  ImageBuilder image(2, 1);
  image.code(0xC000, {0xE6, 0x11,          // INC $11: the starts
                      0xA9, 0x1E,          // LDA #$1E
                      0x8D, 0x01, 0x20,    // STA $2001: rendering on
                      0xA9, 0x80,          // LDA #$80
                      0x8D, 0x00, 0x20,    // STA $2000: NMI on
                      0x02});              // JAM
  image.code(0xC100, {0xE6, 0x10, 0x40});  // NMI: INC $10, RTI
  image.vectors(0xC100, 0xC000, 0xC100);
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("jam.nes", image.bytes()), 0);
  EXPECT_EQ(runForFrames(5), 5);
  const uint8_t* ram = memoryAreas.internalRam;
  EXPECT_EQ(ram[0x11], 1);
  EXPECT_EQ(ram[0x10], 0) << "a jammed CPU takes no NMI";
  EXPECT_EQ(machine.cpu.pc, 0xC00C);
  EXPECT_EQ(machine.badOpcodeAddress, 0xC00C);

  runCommand(cmdSoftReset);
  EXPECT_EQ(runForFrames(2), 2);
  EXPECT_EQ(ram[0x11], 2) << "the reset starts the CPU again";
}

}  // namespace
