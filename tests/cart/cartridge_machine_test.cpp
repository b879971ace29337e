// The cartridge inside the whole machine: reset vectors read through the
// mapped windows, programs that switch banks through the bus, interrupts
// raised by the plug-in, battery RAM across power cycles, failed loads.
#include <filesystem>

#include "app/shell.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "tests/cart/cart_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Differs from defaultWrite by its address, which is what lets the soft reset test see that the
// handler was replaced.
void ignoreWrite(uintptr_t, uintptr_t, uintptr_t) {}

class CartridgeMachine : public CartTest {
 protected:
  // Reads the array directly, so looking at a result runs no bus handler.
  static uint8_t ram(uint16_t address) { return memoryAreas.internalRam[address]; }
};

struct VectorCase {
  const char* name;
  int prgBanks, chrBanks, mapper;
  size_t vectorOffset;  // where $FFFC lies in PRG ROM after power-on
};

// The offset follows the bank seen at $C000 after power-on. A 16 KB NROM image appears twice, so
// $FFFC is byte 16380. UxROM fixes its last 16 KB bank there, giving 131068 for eight banks. AxROM
// starts with its first 32 KB, giving 32764 although the image is larger.
const VectorCase vectorCases[] = {
    {"nrom256", 2, 1, 0, 32768 - 4},   {"nrom128", 1, 1, 0, 16384 - 4},
    {"uxrom", 8, 0, 2, 8 * 16384 - 4}, {"cnrom", 2, 4, 3, 32768 - 4},
    {"axrom", 8, 0, 7, 32768 - 4},
};

class ResetVector : public CartridgeMachine, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(ResetVector, IsReadThroughTheWindowsTheMapperSet) {
  const VectorCase& c = GetParam();
  ImageBuilder image = markedImage(c.prgBanks, c.chrBanks, c.mapper);
  // The vector is stored low byte first, so 0x23 and 0xC1 make $C123. The marked image would
  // otherwise hold two equal bytes here, which could not show a swapped order.
  image.prg[c.vectorOffset] = 0x23;
  image.prg[c.vectorOffset + 1] = 0xC1;
  ASSERT_EQ(loadImageFile(std::string(c.name) + ".nes", image.bytes()), 0);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_TRUE(machine.imageLoaded);
  EXPECT_EQ(machine.cpu.pc, 0xC123);
  EXPECT_EQ(machine.cpu.s, 0xFD);
  EXPECT_EQ(busRead(0xFFFC), 0x23);
  EXPECT_EQ(busRead(0xFFFD), 0xC1);
}

INSTANTIATE_TEST_SUITE_P(Boards, ResetVector, ::testing::ValuesIn(vectorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program runs from the fixed bank at $C000, so switching $8000 does not pull the code away
// from under the CPU. The five instructions before the store to $01, and that store, take 15
// bytes, which puts the closing jump at $C00F, where it loops until the cycles run out.
TEST_F(CartridgeMachine, UxromProgramSwitchesItsOwnBank) {
  ImageBuilder image = markedImage(8, 0, 2);
  image
      .code(0xC000, {0xA9, 0x03,         // LDA #3
                     0x8D, 0x00, 0x80,   // STA $8000: bank 3 at $8000
                     0xAD, 0x00, 0x80,   // LDA $8000
                     0x85, 0x00,         // STA $00
                     0xAD, 0x00, 0xC0,   // LDA $C000
                     0x85, 0x01,         // STA $01
                     0x4C, 0x0F, 0xC0})  // JMP *
      .resetVector(0xC000);
  ASSERT_EQ(loadImageFile("uxrom.nes", image.bytes()), 0);
  runCpuCycles(200);
  EXPECT_EQ(ram(0x00), 3 * 16) << "first KB of bank 3";
  // 0xA9 is the first opcode of the program itself, read back at $C000 after the switch.
  EXPECT_EQ(ram(0x01), 0xA9) << "the fixed bank stays";
}

// Reads pattern memory as a game does, through $2006 and $2007. The first $2007 read returns the
// old buffer content and fills the buffer from $0000; the second returns that byte. Bank 2 starts
// at 16 KB, so its tag is 0x80 | 16, or 0x90.
TEST_F(CartridgeMachine, CnromProgramReadsTheSwitchedPatternBank) {
  ImageBuilder image = markedImage(2, 4, 3);
  image
      .code(0xC000, {0xA9, 0x02,         // LDA #2
                     0x8D, 0x00, 0x80,   // STA $8000: CHR bank 2
                     0xA9, 0x00,         // LDA #0
                     0x8D, 0x06, 0x20,   // STA $2006
                     0x8D, 0x06, 0x20,   // STA $2006: PPU address $0000
                     0xAD, 0x07, 0x20,   // LDA $2007 (buffered)
                     0xAD, 0x07, 0x20,   // LDA $2007
                     0x85, 0x00,         // STA $00
                     0x4C, 0x15, 0xC0})  // JMP *
      .resetVector(0xC000);
  ASSERT_EQ(loadImageFile("cnrom.nes", image.bytes()), 0);
  runCpuCycles(300);
  EXPECT_EQ(ram(0x00), 0x80 | 16) << "first KB of CHR bank 2";
}

TEST_F(CartridgeMachine, WorkRamAtSixThousandThroughTheBus) {
  ASSERT_EQ(loadImageFile("wram.nes", ImageBuilder(2, 1).bytes()), 0);
  busWrite(0x5A, 0x6000);
  busWrite(0xA5, 0x7FFF);
  EXPECT_EQ(memoryAreas.workRam[0], 0x5A);
  EXPECT_EQ(memoryAreas.workRam[0x1FFF], 0xA5);
  EXPECT_EQ(busRead(0x6000), 0x5A);
  // The image is not marked, so $8000 holds the builder's fill byte 0xEA, and a write that got
  // through would show as 0x33.
  busWrite(0x33, 0x8000);
  EXPECT_EQ(busRead(0x8000), 0xEA) << "PRG ROM is read-only";
}

TEST_F(CartridgeMachine, BatteryRamSurvivesAPowerCycle) {
  // Flag 0x02 declares the battery, which gives the image 8 KB of saved RAM. The test writes the
  // first and last byte of that range to catch a save that is cut short.
  ImageBuilder image(2, 1, 0, 0x02);
  std::string path = writeFile("Quest (U).nes", image.bytes());
  setImagePath(path);
  ASSERT_EQ(loadImage(), 0);
  EXPECT_EQ(imageInfo.sramSize, 8192u);
  busWrite(0x5A, 0x6000);
  busWrite(0x42, 0x7FFF);

  // Loading again shuts the mapper down (saving the RAM), clears the RAM and powers on.
  setImagePath(path);
  ASSERT_EQ(loadImage(), 0);
  EXPECT_TRUE(host.boxes().empty());
  // The RAM was cleared in between, so these values can only have come back through the save file.
  EXPECT_EQ(busRead(0x6000), 0x5A);
  EXPECT_EQ(busRead(0x7FFF), 0x42);
  Bytes saved = readFileBytes(folder + "/save/Quest (U).sav");
  ASSERT_EQ(saved.size(), 8192u);
  EXPECT_EQ(saved[0], 0x5A);
  EXPECT_EQ(saved[8191], 0x42);
}

TEST_F(CartridgeMachine, OpeningAnotherImageSavesTheFirstOnesRamUnderItsOwnName) {
  ImageBuilder first(2, 1, 0, 0x02);
  ImageBuilder second(2, 1, 0, 0x00);  // no battery
  second.code(0x8000, {0x01, 0x02, 0x03});
  setImagePath(writeFile("First.nes", first.bytes()));
  ASSERT_EQ(loadImage(), 0);
  busWrite(0x77, 0x6000);

  // The path already names the second image when loading shuts the first mapper down, yet the RAM
  // has to go to First.sav.
  setImagePath(writeFile("Second.nes", second.bytes()));
  ASSERT_EQ(loadImage(), 0);
  Bytes saved = readFileBytes(folder + "/save/First.sav");
  ASSERT_EQ(saved.size(), 8192u);
  EXPECT_EQ(saved[0], 0x77);
  EXPECT_TRUE(readFileBytes(folder + "/save/Second.sav").empty());
  EXPECT_STREQ(imagePath, (folder + "/Second.nes").c_str());
}

TEST_F(CartridgeMachine, RaisedInterruptEntersTheHandlerAtOnce) {
  ImageBuilder image(2, 1);
  image.vectors(0xC200, 0xC000, 0xC100);
  ASSERT_EQ(loadImageFile("irq.nes", image.bytes()), 0);
  ASSERT_EQ(machine.cpu.pc, 0xC000);
  // Reset leaves interrupts disabled, and the flag would hold the request back, so it is cleared
  // first.
  machine.cpu.interruptDisable = 0;
  machine.cycleCount = 10;
  hostCall(hostRaiseIrq);
  EXPECT_EQ(machine.cpu.pc, 0xC100);
  // Entering the handler costs 7 cycles, taking the count from 10 to 17.
  EXPECT_EQ(machine.cycleCount, 17u);
  EXPECT_EQ(machine.cpu.interruptDisable, 0x04);
  // Three bytes are pushed from $1FD down: the high byte of the return address, the low byte, then
  // the status. That moves S from 0xFD to 0xFA.
  EXPECT_EQ(machine.cpu.s, 0xFA);
  EXPECT_EQ(ram(0x1FD), 0xC0);
  EXPECT_EQ(ram(0x1FC), 0x00);
  EXPECT_EQ(ram(0x1FB) & 0x10, 0) << "B clear";
}

TEST_F(CartridgeMachine, SoftResetGivesEveryPageTheDefaultHandlers) {
  ASSERT_EQ(loadImageFile("nrom.nes", ImageBuilder(2, 1).bytes()), 0);
  // Page 8 is $8000-$8FFF; handlers are kept per 4 KB.
  hostFunction<HostSetWriteHandlerFn>(hostSetWriteHandler)(8, ignoreWrite);
  softReset();
  EXPECT_EQ(hostFunction<HostGetWriteHandlerFn>(hostGetWriteHandler)(8), defaultWrite);
  EXPECT_EQ(hostFunction<HostGetReadHandlerFn>(hostGetReadHandler)(15), defaultRead);
}

TEST_F(CartridgeMachine, MachineRunsSafelyAfterAFailedLoad) {
  ImageBuilder image = markedImage(8, 0, 2);
  ASSERT_EQ(loadImageFile("uxrom.nes", image.bytes()), 0);
  host.failBlock("02");
  // The second load fails with 1 after the first image's PRG block is gone, which leaves a mapper
  // without ROM.
  EXPECT_EQ(loadImageFile("next.nes", image.bytes()), 1);
  host.failBlock("");
  EXPECT_FALSE(machine.imageLoaded);
  EXPECT_FALSE(blockDirectory.exists(blockPrgRom));
  // The previous mapper's handler still answers writes; it finds no ROM to show.
  busWrite(5, 0x8000);
  EXPECT_EQ(machine.readPages[16], machine.dummyPage);
  runCpuCycles(5000);
  EXPECT_GE(machine.cycleCount, 5000u);
}

}  // namespace
