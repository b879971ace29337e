// The PPU registers as the CPU reaches them through the bus.
#include "ppu/ppu_registers.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/bus.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "tests/support/machine_fixture.h"

namespace {

// Drives the registers through busWrite and busRead, while the tests set up and inspect the global
// ppu state directly. Register side effects such as the write toggle, the read buffer and the
// address step therefore carry over from one access to the next within a test.
class PpuRegisterTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Start-up has to come first, because resetPpu clears pattern and name-table memory and both
    // pointers must be valid by then.
    ASSERT_EQ(startUp(false), 0);
    ASSERT_NE(memoryAreas.chrRam, nullptr);
    ASSERT_NE(memoryAreas.nameTables, nullptr);
    resetPpu();
  }

  // The high byte goes first, and only the second write moves the pair into vramAddress. The write
  // toggle must be 0 on entry, otherwise the two bytes swap roles.
  void setAddress(uint16_t address) {
    busWrite(static_cast<uint8_t>(address >> 8), 0x2006);
    busWrite(static_cast<uint8_t>(address), 0x2006);
  }
  // The first read only returns the stale buffer and fills it from the address; the second
  // delivers the byte. This suits addresses below $3F00, since palette reads are immediate and the
  // second would already be one step further on. The address ends two steps ahead.
  uint8_t readDataAt(uint16_t address) {
    setAddress(address);
    busRead(0x2007);
    return busRead(0x2007);
  }
};

TEST_F(PpuRegisterTest, StatusCombinesFlagsWithLowBitsOfTheLatchAndClearsOnlyVblank) {
  ppu.vblankFlag = 0x80;
  ppu.spriteZeroHit = 0x40;
  ppu.spriteOverflow = 0x20;
  // 0x5F also has bit 6 set, but only its low five bits, 0x1F, may reach the status value.
  busWrite(0x5F, 0x2003);  // any register write sets the latch
  EXPECT_EQ(busRead(0x2002), 0x80 | 0x40 | 0x20 | 0x1F);
  EXPECT_EQ(busRead(0x2002), 0x40 | 0x20 | 0x1F);  // same VBlank, bit 7 gone
  EXPECT_EQ(ppu.spriteZeroHit, 0x40);
  EXPECT_EQ(ppu.spriteOverflow, 0x20);

  ppu.spriteZeroHit = 0;
  ppu.spriteOverflow = 0;
  // 0xE0 has nothing in the low five bits, so with all flags clear the status must be 0. Bit 7
  // enables the NMI here, but the status reads above have already ended the VBlank flag, so no
  // interrupt starts.
  busWrite(0xE0, 0x2000);
  EXPECT_EQ(busRead(0x3FFA), 0x00);  // a mirror of $2002; bits 5-7 of the latch never leak
}

TEST_F(PpuRegisterTest, StatusReadResetsTheSharedWriteToggle) {
  // Without the reset, the following 0x3F would be taken as the low byte and the address would
  // become 0x213F.
  busWrite(0x21, 0x2006);
  EXPECT_EQ(ppu.writeToggle, 1);
  busRead(0x2002);
  EXPECT_EQ(ppu.writeToggle, 0);
  // The pair starts over: this is a first write again.
  busWrite(0x3F, 0x2006);
  busWrite(0x00, 0x2006);
  EXPECT_EQ(ppu.vramAddress, 0x3F00);
}

TEST_F(PpuRegisterTest, WriteOnlyRegistersReadBackTheLastByteOnTheBus) {
  struct Case {
    uint16_t written;
    uint8_t value;
    uint16_t read;
  };
  // The register is the address modulo 8: $3FF8 is $2000 and $3FFD is $2005. Reading from a
  // different register than the one written shows that they share one latch.
  const Case cases[] = {
      {0x2000, 0x80, 0x2000}, {0x2001, 0x1E, 0x2001}, {0x2003, 0x44, 0x2003},
      {0x2005, 0x7B, 0x2005}, {0x2006, 0x12, 0x2006}, {0x2000, 0x00, 0x2005},
      {0x2001, 0x99, 0x3FF8}, {0x3FFD, 0xC3, 0x2006},  // mirrors every 8 bytes
  };
  for (const Case& c : cases) {
    busWrite(c.value, c.written);
    EXPECT_EQ(busRead(c.read), c.value) << std::hex << c.written << " -> " << c.read;
  }
  // A read of a readable register becomes the bus byte too.
  ppu.spriteRam[0x44] = 0xA7;
  // Offset 0x44 is a multiple of four, so it is not an attribute byte and 0xA7 comes back
  // unmasked.
  busWrite(0x44, 0x2003);
  EXPECT_EQ(busRead(0x2004), 0xA7);
  EXPECT_EQ(busRead(0x2001), 0xA7);
}

TEST_F(PpuRegisterTest, PaletteWritesMaskTheColourAndFoldTheSpriteBackdropMirrors) {
  setAddress(0x3F00);
  busWrite(0x2A, 0x2007);
  EXPECT_EQ(ppu.paletteRam[0], 0x2A);

  // $3F10 shares entry 0 with $3F00. The colour keeps six bits, so 0xFF is stored as 0x3F, and
  // entry 0x10 itself stays untouched.
  setAddress(0x3F10);
  busWrite(0xFF, 0x2007);
  EXPECT_EQ(ppu.paletteRam[0], 0x3F);
  EXPECT_EQ(ppu.paletteRam[0x10], 0);

  struct Case {
    uint16_t address;
    int entry;
  };
  // The low five address bits pick the entry, then 0x10, 0x14, 0x18 and 0x1C drop to the entry
  // 0x10 below. $3FFC gives 0x1C and so lands in 0x0C.
  const Case cases[] = {{0x3F14, 0x04}, {0x3F18, 0x08}, {0x3F1C, 0x0C}, {0x3F11, 0x11},
                        {0x3F1F, 0x1F}, {0x3F25, 0x05}, {0x3FE3, 0x03}, {0x3FFC, 0x0C}};
  // A new value for each case keeps an earlier write from satisfying a later check: entry 0x0C is
  // hit twice, with 3 and then with 8.
  uint8_t value = 1;
  for (const Case& c : cases) {
    setAddress(c.address);
    busWrite(value, 0x2007);
    EXPECT_EQ(ppu.paletteRam[c.entry], value) << std::hex << c.address;
    ++value;
  }
  EXPECT_EQ(ppu.paletteRam[0x14], 0);
  EXPECT_EQ(ppu.paletteRam[0x18], 0);
  EXPECT_EQ(ppu.paletteRam[0x1C], 0);
}

TEST_F(PpuRegisterTest, MonochromeMasksPaletteReads) {
  ppu.paletteRam[5] = 0x2A;
  setAddress(0x3F05);
  EXPECT_EQ(busRead(0x2007), 0x2A);
  busWrite(0x01, 0x2001);
  // The read above stepped the address to $3F06, so it has to be set again. Monochrome keeps bits
  // 4 and 5 of the colour: 0x2A & 0x30 = 0x20.
  setAddress(0x3F05);
  EXPECT_EQ(busRead(0x2007), 0x20);
  EXPECT_EQ(ppu.paletteRam[5], 0x2A);  // the stored colour is untouched
}

TEST_F(PpuRegisterTest, NameTableReadsAreOneBehindAndPaletteReadsAreImmediate) {
  ppu.nameTablePages[0][0x123] = 0x11;
  ppu.nameTablePages[0][0x124] = 0x22;
  // A value found in neither name-table byte proves that the first read returns the buffer and not
  // memory.
  ppu.readBuffer = 0x77;
  setAddress(0x2123);
  EXPECT_EQ(busRead(0x2007), 0x77);  // the stale buffer
  EXPECT_EQ(busRead(0x2007), 0x11);
  EXPECT_EQ(busRead(0x2007), 0x22);

  ppu.paletteRam[2] = 0x16;
  setAddress(0x3F02);
  EXPECT_EQ(busRead(0x2007), 0x16);
  setAddress(0x2123);
  EXPECT_EQ(busRead(0x2007), 0x16);  // the palette byte stayed in the buffer
  EXPECT_EQ(busRead(0x2007), 0x11);
}

TEST_F(PpuRegisterTest, HighNameTableRangeMirrorsTheLowOne) {
  // Page 2 is pointed at the fourth kilobyte, so the write must go through the page pointers.
  // $3ABC becomes $2ABC, which is page 2, offset 0x2BC.
  ppu.nameTablePages[2] = memoryAreas.nameTables + 3 * 1024;
  setAddress(0x3ABC);  // $3000-$3EFF shows $2000-$2EFF
  busWrite(0x5D, 0x2007);
  EXPECT_EQ(memoryAreas.nameTables[3 * 1024 + 0x2BC], 0x5D);
  EXPECT_EQ(readDataAt(0x2ABC), 0x5D);
}

TEST_F(PpuRegisterTest, DataAccessesStepByOneOrThirtyTwo) {
  setAddress(0x2000);
  busWrite(0, 0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x2001);
  busRead(0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x2002);

  // Bit 2 of the control register selects the step of 32, for reads and writes alike: 0x2002 +
  // 0x20 = 0x2022.
  busWrite(0x04, 0x2000);
  busWrite(0, 0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x2022);
  busRead(0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x2042);

  // The reset must bring back the step of one together with the cleared control register.
  resetPpu();
  setAddress(0x2000);
  busWrite(0, 0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x2001);
}

TEST_F(PpuRegisterTest, AddressCounterWrapsAtFifteenBitsAndUsesFourteenForAccess) {
  ppu.vramAddress = 0x7FFF;
  busRead(0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x0000);
  ppu.vramAddress = 0x7FFF;
  busWrite(0, 0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x0000);

  ppu.vramAddress = 0x7F00;  // low 14 bits 0x3F00: palette entry 0
  busWrite(0x21, 0x2007);
  EXPECT_EQ(ppu.paletteRam[0], 0x21);
  EXPECT_EQ(ppu.vramAddress, 0x7F01);

  // 0x7FF0 + 0x20 = 0x8010, and dropping bit 15 leaves 0x0010.
  ppu.vramAddress = 0x7FF0;  // 32 more wraps to $0010
  busWrite(0x04, 0x2000);
  busRead(0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x0010);
}

TEST_F(PpuRegisterTest, ControlWriteChangesOnlyTheNameTableBitsOfTheTemporaryAddress) {
  // Every one of the 15 address bits except 10 and 11 starts set, so a control write that disturbs
  // a neighbouring bit is noticed.
  ppu.tempAddress = 0x7FFF & ~0x0C00;
  busWrite(0x03, 0x2000);
  EXPECT_EQ(ppu.tempAddress, 0x7FFF);
  busWrite(0x00, 0x2000);
  EXPECT_EQ(ppu.tempAddress, 0x73FF);
}

TEST_F(PpuRegisterTest, ScrollAndAddressPairsFillTheTemporaryAddress) {
  // 0x7D is 15 * 8 + 5: the upper five bits go to the temporary address, the lower three to fineX.
  busWrite(0x7D, 0x2005);  // coarse X 15, fine X 5
  EXPECT_EQ(ppu.fineX, 5);
  EXPECT_EQ(ppu.tempAddress, 0x000F);
  // 0x5E is 11 * 8 + 6. Fine Y goes to bits 12-14 (0x6000) and coarse Y to bits 5-9 (0x0160),
  // which joins the 0x000F already there.
  busWrite(0x5E, 0x2005);  // coarse Y 11, fine Y 6
  EXPECT_EQ(ppu.tempAddress, 0x616F);
  EXPECT_EQ(ppu.writeToggle, 0);
  EXPECT_EQ(ppu.vramAddress, 0);  // scroll writes never reach the address

  // The first address write replaces the high part only, so 0xAB must survive until the second
  // write.
  ppu.tempAddress = 0xC000 | 0x00AB;
  busWrite(0xFF, 0x2006);  // bits 14 and 15 become 0
  EXPECT_EQ(ppu.tempAddress, 0x3FAB);
  EXPECT_EQ(ppu.vramAddress, 0);
  busWrite(0x42, 0x2006);
  EXPECT_EQ(ppu.tempAddress, 0x3F42);
  EXPECT_EQ(ppu.vramAddress, 0x3F42);
}

TEST_F(PpuRegisterTest, EnablingTheNmiDuringVblankInterruptsExactlyOnce) {
  struct Case {
    const char* name;
    bool readStatusFirst;
    uint8_t oldControl;
    int expectedEntries;
  };
  const Case cases[] = {
      {"enable in vblank", false, 0x00, 1},
      {"already enabled", false, 0x80, 0},
      {"status read first", true, 0x00, 0},
  };
  for (const Case& c : cases) {
    resetPpu();
    // The old control value is set directly, because enabling the NMI over the bus could itself
    // start an interrupt.
    ppu.control = c.oldControl;
    ppu.vblankFlag = 0x80;
    if (c.readStatusFirst) busRead(0x2002);
    // A known stack pointer lets the test count interrupts: each entry pushes three bytes and
    // takes seven cycles. The writes themselves add no cycles to the counter.
    machine.cpu.s = 0xFD;
    uint32_t before = machine.cycleCount;
    busWrite(0x80, 0x2000);
    busWrite(0x80, 0x2000);  // a second enabling write is not a new edge
    EXPECT_EQ(machine.cycleCount - before, 7u * c.expectedEntries) << c.name;
    EXPECT_EQ(machine.cpu.s, 0xFD - 3 * c.expectedEntries) << c.name;
    EXPECT_EQ(ppu.control, 0x80) << c.name;
  }
}

TEST_F(PpuRegisterTest, OamReadsStayPutAndMaskAttributeBytes) {
  // With all bits set, the missing ones show the mask: offset 6 is byte 2 of sprite 1, whose bits
  // 2-4 read as 0.
  for (int i = 0; i < 256; ++i) ppu.spriteRam[i] = 0xFF;
  busWrite(0x06, 0x2003);
  EXPECT_EQ(busRead(0x2004), 0xE3);  // attribute of sprite 1
  EXPECT_EQ(busRead(0x2004), 0xE3);
  EXPECT_EQ(ppu.oamAddress, 0x06);
  busWrite(0x07, 0x2003);
  EXPECT_EQ(busRead(0x2004), 0xFF);

  // Data writes, unlike reads, advance the OAM address, and it wraps from 0xFF to 0x00.
  busWrite(0xFF, 0x2003);
  busWrite(0x12, 0x2004);
  busWrite(0x34, 0x2004);
  EXPECT_EQ(ppu.spriteRam[0xFF], 0x12);
  EXPECT_EQ(ppu.spriteRam[0x00], 0x34);
  EXPECT_EQ(ppu.oamAddress, 0x01);
}

TEST_F(PpuRegisterTest, SpriteDmaWrapsAroundTheOamAddressAndCosts512Cycles) {
  // The XOR gives each of the 256 source bytes its own value, so a shifted or repeated copy cannot
  // pass.
  for (int i = 0; i < 256; ++i) busWrite(static_cast<uint8_t>(i ^ 0x5A), 0x0200 + i);
  // The copy starts at the OAM address: source byte 0 lands at 0x10 and source byte 0xF0 wraps to
  // 0x00. After 256 steps the address is back at 0x10.
  busWrite(0x10, 0x2003);
  uint32_t before = machine.cycleCount;
  busWrite(0x02, 0x4014);
  EXPECT_EQ(machine.cycleCount - before, 512u);
  EXPECT_EQ(ppu.oamAddress, 0x10);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(ppu.spriteRam[(0x10 + i) & 0xFF], i ^ 0x5A) << "byte " << i;
}

TEST_F(PpuRegisterTest, SpriteDmaFromRegisterPagesHasNoSideEffects) {
  // A real read of $2002 would clear the flag and one of $2007 would replace the buffer, so both
  // act as tripwires.
  ppu.vblankFlag = 0x80;
  ppu.readBuffer = 0x33;
  busWrite(0x20, 0x4014);  // $2000-$20FF: the registers are not read
  EXPECT_EQ(ppu.vblankFlag, 0x80);
  EXPECT_EQ(ppu.readBuffer, 0x33);
  busWrite(0x40, 0x4014);  // $4000-$40FF reads as the open-bus pattern
  EXPECT_EQ(ppu.spriteRam[0], 0x40);
  EXPECT_EQ(ppu.spriteRam[255], 0x40);
}

TEST_F(PpuRegisterTest, PatternWritesGoToChrRamWhateverThePagesShow) {
  setAddress(0x1234);
  busWrite(0x9C, 0x2007);
  EXPECT_EQ(memoryAreas.chrRam[0x1234], 0x9C);
  EXPECT_EQ(readDataAt(0x1234), 0x9C);  // one-to-one after the reset

  uint8_t chrRom[1024] = {};
  chrRom[0x234] = 0x41;
  // Slot 4 covers $1000-$13FF for reading only; chrWritePages still points at CHR RAM. Reads and
  // writes of $1234 therefore reach different memory.
  ppu.chrPages[4] = chrRom;
  setAddress(0x1234);
  busWrite(0x77, 0x2007);
  EXPECT_EQ(readDataAt(0x1234), 0x41);  // the ROM page is read, never written
  EXPECT_EQ(chrRom[0x234], 0x41);
  EXPECT_EQ(memoryAreas.chrRam[0x1234], 0x77);
}

TEST_F(PpuRegisterTest, ResetClearsRegistersAndVideoMemoryAndMapsChrRamOneToOne) {
  // Every field gets a nonzero value first, so a field the reset forgets cannot pass by having
  // been 0 already.
  ppu.writeToggle = 1;
  ppu.readBuffer = 2;
  ppu.tempAddress = 3;
  ppu.vramAddress = 4;
  ppu.vblankFlag = 0x80;
  ppu.spriteZeroHit = 0x40;
  ppu.spriteOverflow = 0x20;
  ppu.fineX = 5;
  ppu.control = 6;
  ppu.mask = 7;
  ppu.dataLatch = 8;
  ppu.oamAddress = 9;
  ppu.spriteRam[200] = 1;
  ppu.paletteRam[31] = 1;
  // The last byte of each area is marked, to show that the clearing reaches the end and, for the
  // name tables, stops after 4096 bytes.
  memoryAreas.chrRam[chrRamSize - 1] = 1;
  memoryAreas.nameTables[4095] = 1;
  memoryAreas.nameTables[4096] = 0xAB;  // past the four screens: kept
  uint8_t other[1024];
  ppu.chrPages[3] = other;
  ppu.chrWritePages[12] = other;
  // All four screens share the second kilobyte here. The reset clears the memory but must leave
  // these page pointers alone, unlike the pattern pages.
  uint8_t* mirroring = memoryAreas.nameTables + 1024;
  for (uint8_t*& page : ppu.nameTablePages) page = mirroring;

  resetPpu();

  const uint8_t registers[] = {
      ppu.writeToggle, ppu.readBuffer, ppu.vblankFlag, ppu.spriteZeroHit, ppu.spriteOverflow,
      ppu.fineX,       ppu.control,    ppu.mask,       ppu.dataLatch,     ppu.oamAddress};
  for (uint8_t r : registers) EXPECT_EQ(r, 0);
  EXPECT_EQ(ppu.tempAddress, 0);
  EXPECT_EQ(ppu.vramAddress, 0);
  EXPECT_EQ(ppu.spriteRam[200], 0);
  EXPECT_EQ(ppu.paletteRam[31], 0);
  EXPECT_EQ(memoryAreas.chrRam[chrRamSize - 1], 0);
  EXPECT_EQ(memoryAreas.nameTables[4095], 0);
  EXPECT_EQ(memoryAreas.nameTables[4096], 0xAB);
  // Both the read and the write slots return to CHR RAM, one kilobyte each, including slots 3 and
  // 12 redirected above.
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(ppu.chrPages[k], memoryAreas.chrRam + k * 1024) << k;
    EXPECT_EQ(ppu.chrWritePages[k], memoryAreas.chrRam + k * 1024) << k;
  }
  for (uint8_t* page : ppu.nameTablePages) EXPECT_EQ(page, mirroring);
}

}  // namespace
