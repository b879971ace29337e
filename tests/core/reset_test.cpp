// Hard and soft reset of the whole machine, with a recording mapper.
#include "cart/image.h"
#include "cart/mapper_plugin.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/memory_areas.h"
#include "tests/core/cpu_fixture.h"

namespace {

// Every test here starts with the fake mapper installed, mapper number 7 in the image information
// and $C123 in the reset vector at $FFFC, so a program counter of $C123 shows that the vector was
// read.
class ResetTest : public CpuTest {
 protected:
  void SetUp() override {
    CpuTest::SetUp();
    FakeMapper::install();
    imageInfo.mapperNumber = 7;
    placeWord(0xFFFC, 0xC123);
    // A soft reset leaves the machine untouched while this is false, as the last test of the
    // fixture shows.
    machine.imageLoaded = true;
  }
};

TEST_F(ResetTest, HardResetPowersTheMachineOnInOrder) {
  // A previous instance exists and must be shut down first.
  ASSERT_TRUE(createMapperInstance(3));
  // Drops the calls made for instance 3, so that the list below begins with the shutdown that
  // hardReset itself causes.
  FakeMapper::calls.clear();
  machine.cpu = CpuRegisters{1, 2, 3, 0x40, 0x1234, 0x80, 1, 0x08, 0, 1, 1};
  ram[0x123] = 0x77;
  workRam[0xFFFF] = 0x66;
  machine.statusFlags = tvPal;

  hardReset();

  // Shutdown ends instance 3, then instance 7 is created and gets reset 1. The closing pair,
  // shutdown and reset 0, is what a soft reset produces by itself.
  EXPECT_EQ(FakeMapper::calls,
            (std::vector<std::string>{"shutdown", "create 7", "reset 1", "shutdown", "reset 0"}));
  EXPECT_TRUE(FakeMapper::defaultHandlerAtReset) << "default handlers are installed before reset 0";
  EXPECT_EQ(machine.writeHandlers[8], recordWrite) << "the mapper's own handler stays";
  for (int page = 0; page < 16; ++page) EXPECT_EQ(machine.readHandlers[page], defaultRead);
  EXPECT_TRUE(machine.imageLoaded);
  EXPECT_EQ(machine.statusFlags, tvPal | restartRequest);
  EXPECT_EQ(ram[0x123], 0);
  EXPECT_EQ(workRam[0xFFFF], 0);

  const CpuRegisters& r = machine.cpu;
  EXPECT_EQ(r.a, 0);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  // Zero less three in eight bits: $00 - 3 = $FD.
  EXPECT_EQ(r.s, 0xFD);
  EXPECT_EQ(r.pc, 0xC123);
  EXPECT_EQ(machine.cycleCount, 0u);
  // I and Z set, everything else clear: a PHP as the first instruction pushes $36.
  place(0xC123, {0x08});
  step();
  // PHP writes to $0100 + $FD. The value is I $04, Z $02, and the bits $10 and $20 that PHP sets
  // in the pushed copy.
  EXPECT_EQ(ram[0x1FD], 0x36);
}

TEST_F(ResetTest, HardResetWithoutAMapperLeavesNoImage) {
  FakeMapper::createFails = true;
  hardReset();
  EXPECT_FALSE(machine.imageLoaded);
  EXPECT_EQ(FakeMapper::calls, (std::vector<std::string>{"create 7"}));
  // With no instance created there is no reset call either, and no restart is requested.
  EXPECT_EQ(machine.statusFlags & restartRequest, 0);
}

TEST_F(ResetTest, SoftResetKeepsRegistersAndInstance) {
  ASSERT_TRUE(createMapperInstance(7));
  FakeMapper::calls.clear();
  machine.cpu = CpuRegisters{1, 2, 3, 0x40, 0x1234, 0x80, 1, 0x08, 0, 1, 1};
  // A foreign handler in slot 9 shows whether the soft reset puts the default table back.
  machine.writeHandlers[9] = recordWrite;
  machine.cycleCount = 500;
  ram[0x10] = 0x33;

  softReset();

  EXPECT_EQ(FakeMapper::calls, (std::vector<std::string>{"shutdown", "reset 0"}));
  EXPECT_TRUE(FakeMapper::defaultHandlerAtReset);
  EXPECT_EQ(machine.writeHandlers[9], defaultWrite);
  const CpuRegisters& r = machine.cpu;
  EXPECT_EQ(r.a, 1);
  EXPECT_EQ(r.x, 2);
  EXPECT_EQ(r.y, 3);
  // The stack pointer drops by three from its old value: $40 - 3 = $3D.
  EXPECT_EQ(r.s, 0x3D);
  EXPECT_EQ(r.pc, 0xC123);
  EXPECT_EQ(r.interruptDisable, 0x04);
  EXPECT_EQ(r.decimal, 0x08);
  EXPECT_EQ(machine.cycleCount, 0u);
  EXPECT_EQ(ram[0x10], 0x33);
}

TEST_F(ResetTest, SoftResetWithoutImageChangesNothing) {
  machine.imageLoaded = false;
  machine.cpu = CpuRegisters{1, 2, 3, 0x40, 0x1234, 0x80, 1, 0x08, 0, 1, 1};
  machine.writeHandlers[9] = recordWrite;
  machine.cycleCount = 500;
  softReset();
  EXPECT_TRUE(FakeMapper::calls.empty());
  EXPECT_EQ(machine.cpu.pc, 0x1234);
  EXPECT_EQ(machine.cpu.s, 0x40);
  EXPECT_EQ(machine.cpu.interruptDisable, 0);
  EXPECT_EQ(machine.writeHandlers[9], recordWrite);
  EXPECT_EQ(machine.cycleCount, 500u);
}

}  // namespace

namespace {

// With the real loader, plug-in and host table.
TEST_F(MachineTest, ALoadedImageStartsAtItsResetVector) {
  ASSERT_EQ(startUp(), 0);
  ImageBuilder image(2, 1);
  image.resetVector(0xC123).code(0xC123,
                                 {0x08, 0xA9, 0x42, 0x8D, 0x00, 0x80});  // PHP; LDA #$42; STA $8000
  ASSERT_EQ(loadImageFile("start.nes", image.bytes()), 0);
  ASSERT_TRUE(machine.imageLoaded);
  EXPECT_EQ(machine.cpu.s, 0xFD);
  EXPECT_EQ(machine.cpu.pc, 0xC123);
  EXPECT_NE(machine.statusFlags & restartRequest, 0);
  for (int page = 0; page < 16; ++page) EXPECT_EQ(machine.readHandlers[page], defaultRead) << page;
  // PHP takes 3 cycles, LDA immediate 2 and STA absolute 4, so nine cycles run exactly these six
  // bytes, $C123 to $C128.
  runCpuCycles(9);
  EXPECT_EQ(machine.cpu.pc, 0xC129);
  EXPECT_EQ(memoryAreas.internalRam[0x1FD], 0x36);
  EXPECT_EQ(machine.cpu.a, 0x42);

  softReset();
  EXPECT_EQ(machine.cpu.pc, 0xC123);
  EXPECT_EQ(machine.cpu.s, 0xF9);  // $FC after the PHP, less three
  EXPECT_EQ(machine.cpu.a, 0x42);
  EXPECT_EQ(machine.cycleCount, 0u);
}

}  // namespace
