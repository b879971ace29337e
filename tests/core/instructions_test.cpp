// Addressing modes, cycle costs, flags, stack and interrupts of the 6502.
#include <string>

#include "core/bus.h"
#include "core/cpu.h"
#include "ppu/ppu_state.h"
#include "tests/core/cpu_fixture.h"

namespace {

struct CostCase {
  const char* name;
  std::vector<uint8_t> code;  // placed at $C000
  uint8_t x, y;
  uint32_t cycles;
  uint16_t nextPc;
};

class CostTest : public CpuTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostTest, CostsItsPublishedCycles) {
  const CostCase& c = GetParam();
  // (zp),Y pointers: $10 -> $12F0, $20 -> $1200.
  placeWord(0x10, 0x12F0);
  placeWord(0x20, 0x1200);
  place(0xC000, c.code);
  machine.cpu.x = c.x;
  machine.cpu.y = c.y;
  EXPECT_EQ(runAt(0xC000), c.cycles);
  EXPECT_EQ(machine.cpu.pc, c.nextPc);
}

INSTANTIATE_TEST_SUITE_P(
    Costs, CostTest,
    ::testing::Values(CostCase{"LdaImmediate", {0xA9, 0x01}, 0, 0, 2, 0xC002},
                      CostCase{"LdaZeroPage", {0xA5, 0x01}, 0, 0, 3, 0xC002},
                      CostCase{"LdaZeroPageX", {0xB5, 0x01}, 0, 0, 4, 0xC002},
                      CostCase{"LdaAbsolute", {0xAD, 0x00, 0x02}, 0, 0, 4, 0xC003},
                      CostCase{"LdaAbsXNoCrossing", {0xBD, 0xF0, 0x12}, 0x05, 0, 4, 0xC003},
                      CostCase{"LdaAbsXCrossing", {0xBD, 0xF0, 0x12}, 0x20, 0, 5, 0xC003},
                      CostCase{"LdaAbsXWrapsPastFFFF", {0xBD, 0xFF, 0xFF}, 0x02, 0, 5, 0xC003},
                      CostCase{"LdxAbsYCrossing", {0xBE, 0xFF, 0x02}, 0, 0x01, 5, 0xC003},
                      CostCase{"LdaIndirectX", {0xA1, 0x0E}, 0x02, 0, 6, 0xC002},
                      CostCase{"LdaIndirectYNoCrossing", {0xB1, 0x10}, 0, 0x05, 5, 0xC002},
                      CostCase{"LdaIndirectYCrossing", {0xB1, 0x10}, 0, 0x20, 6, 0xC002},
                      CostCase{"CmpIndirectYCrossing", {0xD1, 0x10}, 0, 0x20, 6, 0xC002},
                      CostCase{"StaAbsXNoCrossing", {0x9D, 0xF0, 0x12}, 0x05, 0, 5, 0xC003},
                      CostCase{"StaAbsXCrossing", {0x9D, 0xF0, 0x12}, 0x20, 0, 5, 0xC003},
                      CostCase{"StaIndirectYNoCrossing", {0x91, 0x20}, 0, 0x01, 6, 0xC002},
                      CostCase{"StaIndirectYCrossing", {0x91, 0x10}, 0, 0x20, 6, 0xC002},
                      CostCase{"StxZeroPageY", {0x96, 0x10}, 0, 0x01, 4, 0xC002},
                      CostCase{"IncZeroPage", {0xE6, 0x30}, 0, 0, 5, 0xC002},
                      CostCase{"IncAbsXCrossing", {0xFE, 0xF0, 0x02}, 0x20, 0, 7, 0xC003},
                      CostCase{"AslAccumulator", {0x0A}, 0, 0, 2, 0xC001},
                      CostCase{"RorAbsolute", {0x6E, 0x00, 0x03}, 0, 0, 6, 0xC003},
                      CostCase{"Pha", {0x48}, 0, 0, 3, 0xC001},
                      CostCase{"Pla", {0x68}, 0, 0, 4, 0xC001},
                      CostCase{"JmpAbsolute", {0x4C, 0x34, 0x12}, 0, 0, 3, 0x1234},
                      CostCase{"Jsr", {0x20, 0x34, 0x12}, 0, 0, 6, 0x1234},
                      CostCase{"Nop", {0xEA}, 0, 0, 2, 0xC001},
                      CostCase{
                          "BranchNotTaken", {0xD0, 0x10}, 0, 0, 2, 0xC002},  // Z is set after reset
                      CostCase{"BranchTakenSamePage", {0xF0, 0x10}, 0, 0, 3, 0xC012},
                      CostCase{"BranchTakenBackAcrossPage", {0xF0, 0xFC}, 0, 0, 4, 0xBFFE},
                      CostCase{"Brk", {0x00}, 0, 0, 7, 0xEAEA},
                      // Undocumented read-modify-writes: the documented costs, and
                      // 7 or 8 for the modes the documented ones lack.
                      CostCase{"SloZeroPage", {0x07, 0x30}, 0, 0, 5, 0xC002},
                      CostCase{"RlaZeroPageX", {0x37, 0x30}, 0, 0, 6, 0xC002},
                      CostCase{"SreAbsolute", {0x4F, 0x00, 0x03}, 0, 0, 6, 0xC003},
                      CostCase{"RraAbsX", {0x7F, 0xF0, 0x02}, 0x05, 0, 7, 0xC003},
                      CostCase{"DcpAbsYCrossing", {0xDB, 0xF0, 0x02}, 0, 0x20, 7, 0xC003},
                      CostCase{"IscIndirectX", {0xE3, 0x0E}, 0x02, 0, 8, 0xC002},
                      CostCase{"SloIndirectY", {0x13, 0x10}, 0, 0x05, 8, 0xC002},
                      // Reads: a page crossing costs a cycle.
                      CostCase{"LaxZeroPageY", {0xB7, 0x30}, 0, 0x01, 4, 0xC002},
                      CostCase{"LaxIndirectX", {0xA3, 0x0E}, 0x02, 0, 6, 0xC002},
                      CostCase{"LaxAbsYNoCrossing", {0xBF, 0xF0, 0x02}, 0, 0x05, 4, 0xC003},
                      CostCase{"LaxAbsYCrossing", {0xBF, 0xF0, 0x02}, 0, 0x20, 5, 0xC003},
                      CostCase{"LaxIndirectYNoCrossing", {0xB3, 0x10}, 0, 0x05, 5, 0xC002},
                      CostCase{"LaxIndirectYCrossing", {0xB3, 0x10}, 0, 0x20, 6, 0xC002},
                      CostCase{"LasAbsYCrossing", {0xBB, 0xF0, 0x02}, 0, 0x20, 5, 0xC003},
                      CostCase{"AncImmediate", {0x2B, 0x00}, 0, 0, 2, 0xC002},
                      CostCase{"SbcEbImmediate", {0xEB, 0x00}, 0, 0, 2, 0xC002},
                      // Writes: no page-crossing cycle.
                      CostCase{"SaxZeroPageY", {0x97, 0x30}, 0, 0x01, 4, 0xC002},
                      CostCase{"SaxIndirectX", {0x83, 0x0E}, 0x02, 0, 6, 0xC002},
                      CostCase{"ShaIndirectY", {0x93, 0x20}, 0, 0x01, 6, 0xC002},
                      CostCase{"ShaAbsY", {0x9F, 0x00, 0x02}, 0, 0x01, 5, 0xC003},
                      CostCase{"ShxAbsY", {0x9E, 0x00, 0x02}, 0, 0x01, 5, 0xC003},
                      CostCase{"ShyAbsX", {0x9C, 0x00, 0x02}, 0x01, 0, 5, 0xC003},
                      CostCase{"TasAbsY", {0x9B, 0x00, 0x02}, 0, 0x01, 5, 0xC003},
                      // NOPs of one, two and three bytes.
                      CostCase{"NopImplied", {0x1A}, 0, 0, 2, 0xC001},
                      CostCase{"NopImmediate", {0x80, 0x00}, 0, 0, 2, 0xC002},
                      CostCase{"NopZeroPage", {0x04, 0x30}, 0, 0, 3, 0xC002},
                      CostCase{"NopZeroPageX", {0x14, 0x30}, 0x01, 0, 4, 0xC002},
                      CostCase{"NopAbsolute", {0x0C, 0x00, 0x03}, 0, 0, 4, 0xC003},
                      CostCase{"NopAbsXNoCrossing", {0x1C, 0xF0, 0x02}, 0x05, 0, 4, 0xC003},
                      CostCase{"NopAbsXCrossing", {0xFC, 0xF0, 0x02}, 0x20, 0, 5, 0xC003}),
    [](const ::testing::TestParamInfo<CostCase>& info) { return std::string(info.param.name); });

TEST_F(CpuTest, BranchesCountThePageOfTheFollowingInstruction) {
  machine.cpu.notZero = 0;  // BEQ taken
  place(0x80FE, {0xF0, 0x00});
  EXPECT_EQ(runAt(0x80FE), 3u);
  EXPECT_EQ(machine.cpu.pc, 0x8100);
  place(0x80FE, {0xF0, 0x80});
  EXPECT_EQ(runAt(0x80FE), 4u);
  EXPECT_EQ(machine.cpu.pc, 0x8080);
}

TEST_F(CpuTest, AddressingModesWrapWhereTheChipWraps) {
  // JMP ($10FF): high byte from $1000, the start of the pointer's own page.
  place(0x10FF, {0x34});
  place(0x1000, {0x12});
  place(0x1100, {0x99});
  place(0xC000, {0x6C, 0xFF, 0x10});
  EXPECT_EQ(runAt(0xC000), 5u);
  EXPECT_EQ(machine.cpu.pc, 0x1234);

  // LDA ($FF),Y: pointer from $00FF and $0000.
  place(0x00FF, {0x00});
  place(0x0000, {0x03});
  place(0x0305, {0x77});
  machine.cpu.y = 5;
  place(0xC000, {0xB1, 0xFF});
  runAt(0xC000);
  EXPECT_EQ(machine.cpu.a, 0x77);

  // LDA ($FE,X) with X = 1: pointer from $00FF and $0000 again.
  place(0x0300, {0x66});
  machine.cpu.x = 1;
  place(0xC000, {0xA1, 0xFE});
  runAt(0xC000);
  EXPECT_EQ(machine.cpu.a, 0x66);

  // LDA $F0,X with X = $20 reads $0010, not $0110.
  place(0x0010, {0x10});
  place(0x0110, {0x11});
  machine.cpu.x = 0x20;
  place(0xC000, {0xB5, 0xF0});
  runAt(0xC000);
  EXPECT_EQ(machine.cpu.a, 0x10);

  // LDA $FFFF,X with X = 2 reads $0001; the effective address keeps the carry.
  place(0x0001, {0x42});
  machine.cpu.x = 2;
  place(0xC000, {0xBD, 0xFF, 0xFF});
  EXPECT_EQ(runAt(0xC000), 5u);
  EXPECT_EQ(machine.cpu.a, 0x42);
  EXPECT_EQ(machine.effectiveAddress, 0x10001u);

  // STA ($10),Y past $FFFF writes at the wrapped address.
  placeWord(0x10, 0xFFFF);
  machine.cpu.y = 3;
  machine.cpu.a = 0x5C;
  place(0xC000, {0x91, 0x10});
  runAt(0xC000);
  EXPECT_EQ(ram[2], 0x5C);
  EXPECT_EQ(machine.effectiveAddress, 0x10002u);
}

// Operand bytes past the end of a 2 KB window come from whatever the next
// window shows, not from the bytes that follow in the same bank.
TEST_F(CpuTest, OperandsThatCrossIntoTheNextWindowComeFromItsMapping) {
  std::vector<uint8_t> other(2048, 0);
  other[0] = 0x42;
  other[1] = 0x12;
  machine.readPages[0x8800 >> 11] = other.data();
  prg[0x800] = 0x99;  // what the bank itself holds after the window
  prg[0x801] = 0x99;

  place(0x87FF, {0xA9});  // LDA #
  EXPECT_EQ(runAt(0x87FF), 2u);
  EXPECT_EQ(machine.cpu.a, 0x42);
  EXPECT_EQ(machine.cpu.pc, 0x8801);

  place(0x87FE, {0x4C, 0x34});  // JMP $xx34, high byte in the next window
  runAt(0x87FE);
  EXPECT_EQ(machine.cpu.pc, 0x4234);

  place(0x87FF, {0xAD});  // LDA $1242
  place(0x1242, {0x77});
  runAt(0x87FF);
  EXPECT_EQ(machine.cpu.a, 0x77);

  // At $FFFF the operand bytes wrap to $0000.
  place(0xFFFF, {0x4C});
  place(0x0000, {0x78, 0x56});
  runAt(0xFFFF);
  EXPECT_EQ(machine.cpu.pc, 0x5678);
}

TEST_F(CpuTest, ArithmeticIsBinaryEvenWithDecimalSet) {
  struct Case {
    uint8_t opcode, a, m, carryIn, result, carryOut, overflow;
  };
  const Case cases[] = {
      {0x69, 0x09, 0x01, 0, 0x0A, 0, 0},  // ADC: no decimal adjust
      {0x69, 0x7F, 0x01, 0, 0x80, 0, 1},  // positive + positive = negative
      {0x69, 0xFF, 0x01, 0, 0x00, 1, 0}, {0x69, 0x80, 0x80, 1, 0x01, 1, 1},
      {0xE9, 0x10, 0x01, 1, 0x0F, 1, 0},  // SBC: no decimal adjust
      {0xE9, 0x00, 0x01, 1, 0xFF, 0, 0},  // borrow
      {0xE9, 0x80, 0x01, 1, 0x7F, 1, 1},  // negative - positive = positive
      {0xE9, 0x05, 0x05, 0, 0xFF, 0, 0},  // borrow in
  };
  for (const Case& c : cases) {
    machine.cpu.decimal = 0x08;
    machine.cpu.a = c.a;
    machine.cpu.carry = c.carryIn;
    place(0xC000, {c.opcode, c.m});
    runAt(0xC000);
    SCOPED_TRACE(testing::Message()
                 << std::hex << int(c.opcode) << " " << int(c.a) << " " << int(c.m));
    EXPECT_EQ(machine.cpu.a, c.result);
    EXPECT_EQ(machine.cpu.carry, c.carryOut);
    EXPECT_EQ(machine.cpu.overflow != 0, c.overflow != 0);
    EXPECT_EQ(machine.cpu.decimal, 0x08);
  }
}

TEST_F(CpuTest, StatusBitsFourAndFiveDependOnWhoPushes) {
  // PLP $FF then PHP pushes $FF; PLP $00 then PHP pushes $30.
  for (auto [pulled, pushed] : {std::pair<uint8_t, uint8_t>{0xFF, 0xFF}, {0x00, 0x30}}) {
    machine.cpu.s = 0xFC;
    ram[0x1FD] = pulled;
    place(0xC000, {0x28, 0x08});
    runAt(0xC000);
    step();
    EXPECT_EQ(ram[0x1FD], pushed);
    EXPECT_EQ(machine.cpu.s, 0xFC);
  }

  // Interrupt entries push bit 5 set and bit 4 clear, set I and keep D.
  for (bool nmi : {true, false}) {
    placeWord(0xFFFA, 0x9000);
    placeWord(0xFFFE, 0xA000);
    decomposeStatus(0x09);  // D and C
    machine.cpu.s = 0xFD;
    machine.cpu.pc = 0x1234;
    machine.cycleCount = 100;
    nmi ? enterNmi() : enterIrq();
    EXPECT_EQ(ram[0x1FD], 0x12);
    EXPECT_EQ(ram[0x1FC], 0x34);
    EXPECT_EQ(ram[0x1FB], 0x29);
    EXPECT_EQ(machine.cpu.s, 0xFA);
    EXPECT_EQ(machine.cpu.pc, nmi ? 0x9000 : 0xA000);
    EXPECT_EQ(machine.cpu.interruptDisable, 0x04);
    EXPECT_EQ(machine.cpu.decimal, 0x08);
    EXPECT_EQ(machine.cycleCount, 107u);
  }

  // BRK pushes the address after its padding byte and bit 4 set; RTI returns there.
  placeWord(0xFFFE, 0xA000);
  place(0xA000, {0x40});
  decomposeStatus(0x00);
  machine.cpu.s = 0xFD;
  place(0xC000, {0x00});
  EXPECT_EQ(runAt(0xC000), 7u);
  EXPECT_EQ(ram[0x1FD], 0xC0);
  EXPECT_EQ(ram[0x1FC], 0x02);
  EXPECT_EQ(ram[0x1FB], 0x30);
  EXPECT_EQ(machine.cpu.pc, 0xA000);
  EXPECT_EQ(machine.cpu.interruptDisable, 0x04);
  EXPECT_EQ(step(), 6u);
  EXPECT_EQ(machine.cpu.pc, 0xC002);
  EXPECT_EQ(machine.cpu.interruptDisable, 0);
}

TEST_F(CpuTest, StackWrapsWithinPageOne) {
  machine.cpu.s = 0x00;
  machine.cpu.a = 0xAB;
  place(0xC000, {0x48, 0x68});
  runAt(0xC000);
  EXPECT_EQ(ram[0x100], 0xAB);
  EXPECT_EQ(machine.cpu.s, 0xFF);
  machine.cpu.a = 0;
  step();
  EXPECT_EQ(machine.cpu.a, 0xAB);
  EXPECT_EQ(machine.cpu.s, 0x00);

  // JSR at S = $00 splits its return address across the wrap; RTS finds it.
  machine.cpu.s = 0x00;
  place(0xC010, {0x20, 0x00, 0xD0});
  place(0xD000, {0x60});
  runAt(0xC010);
  EXPECT_EQ(ram[0x100], 0xC0);
  EXPECT_EQ(ram[0x1FF], 0x12);
  EXPECT_EQ(machine.cpu.s, 0xFE);
  step();
  EXPECT_EQ(machine.cpu.pc, 0xC013);
  EXPECT_EQ(machine.cpu.s, 0x00);
}

TEST_F(CpuTest, ReadModifyWriteWritesTheOldValueThenTheNew) {
  for (int page = 0; page < 16; ++page) machine.writeHandlers[page] = recordWrite;
  struct Case {
    std::vector<uint8_t> code;
    uint8_t carryIn;
    uint8_t result;
  };
  prg[0x0000] = 0x81;  // the byte seen at $8000
  const Case cases[] = {
      {{0xEE, 0x00, 0x80}, 0, 0x82},  // INC
      {{0xCE, 0x00, 0x80}, 0, 0x80},  // DEC
      {{0x0E, 0x00, 0x80}, 0, 0x02},  // ASL
      {{0x4E, 0x00, 0x80}, 0, 0x40},  // LSR
      {{0x2E, 0x00, 0x80}, 1, 0x03},  // ROL
      {{0x6E, 0x00, 0x80}, 1, 0xC0},  // ROR
  };
  for (const Case& c : cases) {
    recordedWrites.clear();
    machine.cpu.carry = c.carryIn;
    place(0xC000, c.code);
    runAt(0xC000);
    EXPECT_EQ(recordedWrites, (std::vector<RecordedWrite>{{8, 0, 0x81}, {8, 0, c.result}}))
        << std::hex << int(c.code[0]);
  }
}

TEST_F(CpuTest, IncOfThePpuDataRegisterWritesItTwice) {
  // Palette reads answer at once, so INC $2007 at $3F00 reads entry 0 and
  // then writes entries 1 and 2 as the address steps on.
  for (uint8_t byte : {0x3F, 0x00, 0x05}) busWrite(byte, byte == 0x05 ? 0x2007 : 0x2006);
  if (ppu.paletteRam[0] != 0x05) GTEST_SKIP() << "the PPU registers are not in this build yet";
  for (uint8_t byte : {0x3F, 0x00}) busWrite(byte, 0x2006);
  place(0xC000, {0xEE, 0x07, 0x20});
  runAt(0xC000);
  EXPECT_EQ(ppu.paletteRam[1], 0x05);
  EXPECT_EQ(ppu.paletteRam[2], 0x06);
  EXPECT_EQ(ppu.dataLatch, 0x06);
}

TEST_F(CpuTest, RunCpuCyclesRunsWholeInstructionsUntilTheTarget) {
  // An endless loop of 4-cycle LDA abs and a 3-cycle JMP: 7 cycles a turn.
  place(0xC000, {0xAD, 0x00, 0x02, 0x4C, 0x00, 0xC0});
  machine.cpu.pc = 0xC000;
  runCpuCycles(5);  // LDA (4) then JMP (3): ends at 7, two past the target
  EXPECT_EQ(machine.cycleCount, 7u);
  EXPECT_EQ(machine.cycleTarget, 5u);
  EXPECT_EQ(machine.cpu.pc, 0xC000);
  runCpuCycles(0);  // the count is past the target: nothing runs
  EXPECT_EQ(machine.cycleCount, 7u);
  EXPECT_EQ(machine.cpu.pc, 0xC000);
  runCpuCycles(3);  // target 8: one more LDA, the overshoot shortened the budget
  EXPECT_EQ(machine.cycleCount, 11u);
  EXPECT_EQ(machine.cycleTarget, 8u);
  EXPECT_EQ(machine.cpu.pc, 0xC003);
}

TEST_F(CpuTest, ResetCpuTakesTheVectorAndKeepsTheRegisters) {
  placeWord(0xFFFC, 0x8123);
  machine.cpu.a = 1;
  machine.cpu.s = 0x00;
  machine.cpu.carry = 1;
  machine.cycleCount = 50;
  machine.cycleTarget = 60;
  machine.effectiveAddress = 0x1234;
  resetCpu();
  EXPECT_EQ(machine.cpu.pc, 0x8123);
  EXPECT_EQ(machine.cpu.s, 0xFD);
  EXPECT_EQ(machine.cpu.a, 1);
  EXPECT_EQ(machine.cpu.carry, 1);
  EXPECT_EQ(machine.cpu.interruptDisable, 0x04);
  EXPECT_EQ(machine.cycleCount, 0u);
  EXPECT_EQ(machine.cycleTarget, 0u);
  EXPECT_EQ(machine.effectiveAddress, 0u);
}

TEST_F(CpuTest, DmcFetchChargesFourCyclesAndReadsThroughTheBus) {
  place(0xC123, {0x9C});
  machine.cycleCount = 10;
  EXPECT_EQ(dmcFetch(nullptr, 0xC123), 0x9C);
  EXPECT_EQ(dmcFetch(nullptr, 0x5ABC), 0x5A);
  EXPECT_EQ(machine.cycleCount, 18u);
}

}  // namespace
