// The host functions as the plug-in calls them, and the guards that keep odd
// calls inside the memory that exists.
#include "app/shell.h"
#include "cart/image.h"
#include "core/bus.h"
#include "core/memory_areas.h"
#include "ppu/ppu_state.h"
#include "tests/cart/cart_fixture.h"

namespace {

class HostTableTest : public CartTest {
 protected:
  // A 32 KB PRG, 8 KB CHR image, mapped by NROM.
  void loadStandard() { ASSERT_EQ(loadAndBoot("standard.nes", markedImage(2, 1).bytes()), 0); }

  // Gives the distance in bytes from the start of PRG ROM. It goes through integers, so a window
  // that points into another block yields a wrong number for the check instead of undefined
  // pointer arithmetic.
  static intptr_t prgOffset(int window) {
    return offsetIn(machine.readPages[window], imageInfo.prgRom);
  }
  static intptr_t chrOffset(int page) { return offsetIn(ppu.chrPages[page], imageInfo.chrRom); }
  // The result is signed because -1 stands for a slot that does not show the kind of memory asked
  // about.
  static intptr_t bank(int word, uintptr_t slot) { return hostFunction<HostGetBankFn>(word)(slot); }
};

// The bodies do nothing, since the tests compare the addresses of these two functions and do not
// call them.
void recordingWrite(uintptr_t, uintptr_t, uintptr_t) {}
uintptr_t recordingRead(uintptr_t, uintptr_t) { return 0; }

TEST_F(HostTableTest, TableHoldsEveryFunctionAndTheImageWords) {
  // Function words start at 4. The reserved word stays zero, and the flags word is zero again
  // after a refill, so neither belongs in this loop.
  for (int word = 4; word < hostWordCount; ++word) EXPECT_NE(hostTable[word], 0u) << word;
  EXPECT_EQ(hostTable[hostReserved], 0u);
  EXPECT_EQ(hostFunction<HostZeroFn>(43)(), 0u);
  EXPECT_EQ(hostFunction<HostZeroFn>(44)(), 0u);
  // These calls return nothing to check; they just have to come back.
  for (int word : {41, 42, 45}) hostCall(word);

  // 0x0F sets vertical mirroring (1), battery (2), trainer (4) and four-screen (8). The trainer
  // bit promises 512 bytes before the PRG data, so the builder has to supply them for the file to
  // match its header.
  ImageBuilder flagged(4, 3, 0, 0x0F);
  flagged.trainer.assign(512, 0);
  ASSERT_EQ(loadImageFile("flags.nes", flagged.bytes()), 0);
  setHostImageWords();
  EXPECT_EQ(hostTable[hostImageFlags], 1u | 2u | 8u) << "the trainer bit is not passed";
  EXPECT_EQ(hostTable[hostPrgSize], 4u * 16384);
  EXPECT_EQ(hostTable[hostChrSize], 3u * 8192);

  // Filling again keeps the table at its place and its functions.
  uintptr_t* before = hostTable;
  uintptr_t mapWord = hostTable[hostMapPrg8k];
  // A refill clears the image words, so setHostImageWords has to run after it for the plug-in to
  // see the image.
  fillHostTable();
  EXPECT_EQ(hostTable, before);
  EXPECT_EQ(hostTable[hostMapPrg8k], mapWord);
  EXPECT_EQ(hostTable[hostImageFlags], 0u);
}

TEST_F(HostTableTest, PrgMappingsShowTheirBanksReadOnly) {
  loadStandard();
  // CPU slots count 4 KB and windows 2 KB, so slot 12 is $C000 and begins at window 24. The bank
  // number counts in the size being mapped: bank 1 of 16 KB starts at byte 16384.
  hostMap(hostMapPrg16k, 12, 1);
  for (int window = 24; window < 32; ++window) {
    EXPECT_EQ(prgOffset(window), 16384 + (window - 24) * 2048) << window;
    EXPECT_EQ(machine.writePages[window], machine.dummyPage) << window;
  }
  EXPECT_EQ(cpuSees(0xC000), 16);
  EXPECT_EQ(cpuSees(0xFFFF), 31);

  hostMap(hostMapPrg8k, 8, 5);  // bank 5 of 8 KB wraps through the mask 31 to bank 1
  EXPECT_EQ(prgOffset(16), 8192);
  EXPECT_EQ(prgOffset(19), 8192 + 3 * 2048);
  EXPECT_EQ(cpuSees(0x8000), 8);

  // Slot 9 is $9000, windows 18 and 19, so this replaces the upper half of the 8 KB mapping just
  // made.
  hostMap(hostMapPrg4k, 9, 7);
  EXPECT_EQ(prgOffset(18), 7 * 4096);
  EXPECT_EQ(prgOffset(19), 7 * 4096 + 2048);

  hostMap(hostMapPrg32k, 8, 0);
  for (int window = 16; window < 32; ++window) EXPECT_EQ(prgOffset(window), (window - 16) * 2048);
}

// The getter answers in 4 KB units whatever size was mapped, so 8 KB bank 1 reads back as 2.
TEST_F(HostTableTest, PrgBankNumbersIn4kUnits) {
  loadStandard();
  hostMap(hostMapPrg8k, 8, 1);
  EXPECT_EQ(bank(hostGetPrgBank, 8), 2);
  hostMap(hostMapPrg4k, 15, 7);
  EXPECT_EQ(bank(hostGetPrgBank, 15), 7);
  EXPECT_EQ(bank(hostGetPrgBank, 0), -1) << "internal RAM";
  EXPECT_EQ(bank(hostGetPrgBank, 4), -1) << "open bus";
  EXPECT_EQ(bank(hostGetPrgBank, 16), -1);
  EXPECT_EQ(bank(hostGetPrgBank, ~uintptr_t{0}), -1);
}

TEST_F(HostTableTest, WorkRamMappingReadsAndWritesAndUnmapsToOpenBus) {
  loadStandard();
  hostMap(hostMapWram8k, 6, 0);
  // $6000 >> 11 is window 12. Storing through the write page takes the path of a CPU write without
  // calling a handler.
  machine.writePages[0x6000 >> 11][0] = 0x5A;  // a CPU write to $6000
  EXPECT_EQ(memoryAreas.workRam[0], 0x5A);
  EXPECT_EQ(cpuSees(0x6000), 0x5A);
  EXPECT_EQ(bank(hostGetWramBank, 6), 0);

  // Bank 3 of 4 KB starts at 12 KB. Slot 7 covers windows 14 and 15, which must share their
  // pointers for reading and writing.
  hostMap(hostMapWram4k, 7, 3);
  EXPECT_EQ(offsetIn(machine.readPages[14], memoryAreas.workRam), 3 * 4096);
  EXPECT_EQ(machine.writePages[15], machine.readPages[15]);
  EXPECT_EQ(bank(hostGetWramBank, 7), 3);

  hostFunction<HostSlotFn>(hostUnmapCpuPage)(6);
  // An unmapped page reads as the high byte of the address: 0x60 at $6000 and 0x6F at $6FFF.
  EXPECT_EQ(cpuSees(0x6000), 0x60);
  EXPECT_EQ(cpuSees(0x6FFF), 0x6F);
  EXPECT_EQ(machine.writePages[12], machine.dummyPage);
  EXPECT_EQ(machine.writePages[13], machine.dummyPage);
  machine.writePages[12][0] = 0x11;  // lost to the game
  // The byte stored at $6000 before the unmapping is still there, because the later store went to
  // the dummy page.
  EXPECT_EQ(memoryAreas.workRam[0], 0x5A);
  EXPECT_EQ(bank(hostGetWramBank, 6), -1);
}

TEST_F(HostTableTest, CpuPageIsTheSlotsFirstWindow) {
  loadStandard();
  auto getCpuPage = hostFunction<HostGetPageFn>(hostGetCpuPage);
  EXPECT_EQ(getCpuPage(8), machine.readPages[16]);
  EXPECT_EQ(getCpuPage(0), machine.readPages[0]);
  // Sixteen slots of 4 KB fill the CPU space, so 16 is the first one refused.
  EXPECT_EQ(getCpuPage(16), nullptr);
}

TEST_F(HostTableTest, ChrRomMappingsOf1To8k) {
  ASSERT_EQ(loadAndBoot("chr.nes", markedImage(2, 4).bytes()), 0);  // 32 KB CHR, mask 31
  // PPU slots count 1 KB pages, while the bank counts in the mapped size: bank 2 of 8 KB starts at
  // page 16.
  hostMap(hostMapChrRom8k, 0, 2);
  for (int page = 0; page < 8; ++page) {
    EXPECT_EQ(chrOffset(page), 16384 + page * 1024) << page;
    EXPECT_EQ(ppu.chrWritePages[page], machine.dummyPage) << page;
  }
  hostMap(hostMapChrRom4k, 4, 7);
  EXPECT_EQ(chrOffset(4), 28 * 1024);
  EXPECT_EQ(chrOffset(7), 31 * 1024);
  hostMap(hostMapChrRom2k, 2, 1);
  EXPECT_EQ(chrOffset(2), 2048);
  EXPECT_EQ(chrOffset(3), 3072);
  hostMap(hostMapChrRom1k, 9, 33);  // wraps through the mask to 1
  EXPECT_EQ(chrOffset(9), 1024);
  EXPECT_EQ(ppu.chrPages[9][0], 0x81);

  // Bank numbers come back in 1 KB units, so 4 KB bank 7 is reported as 28.
  EXPECT_EQ(bank(hostGetChrRomBank, 4), 28);
  EXPECT_EQ(bank(hostGetChrRomBank, 9), 1);
  EXPECT_EQ(bank(hostGetChrRomBank, 16), -1);
  EXPECT_EQ(hostFunction<HostGetPageFn>(hostGetPpuPage)(9), ppu.chrPages[9]);
  EXPECT_EQ(hostFunction<HostGetPageFn>(hostGetPpuPage)(16), nullptr);
}

TEST_F(HostTableTest, ChrRamMappingsAndTheirBound) {
  loadStandard();
  hostMap(hostMapChrRam4k, 0, 3);
  for (int page = 0; page < 4; ++page) {
    EXPECT_EQ(ppu.chrPages[page], memoryAreas.chrRam + 12288 + page * 1024);
    EXPECT_EQ(ppu.chrWritePages[page], ppu.chrPages[page]);
  }
  // Bank 3 of 4 KB starts at 12 KB, so pages 0 to 3 report 12 to 15.
  EXPECT_EQ(bank(hostGetChrRamBank, 0), 12);
  EXPECT_EQ(bank(hostGetChrRamBank, 3), 15);

  // Requests beyond the 16 KB CHR RAM are dropped whole rather than wrapped, so the page table has
  // to stay exactly as it was.
  uint8_t* before[16];
  std::copy(std::begin(ppu.chrPages), std::end(ppu.chrPages), before);
  hostMap(hostMapChrRam8k, 0, 2);  // would end at 24 KB of the 16 KB
  hostMap(hostMapChrRam1k, 0, 16);
  hostMap(hostMapChrRam2k, 0, ~uintptr_t{0});
  // The bank number has to be checked before it is multiplied: 2^62 × 4096 is 2^74, which leaves 0
  // in 64 bits and would look like a valid offset.
  hostMap(hostMapChrRam4k, 0, uintptr_t{1} << 62);  // bank × size overflows to 0
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(ppu.chrPages)));

  // There are 16 PPU pages, so an 8 KB mapping at slot 8 fills the upper half, and bank 1 ends
  // exactly at the end of the RAM.
  hostMap(hostMapChrRam8k, 8, 1);
  EXPECT_EQ(ppu.chrPages[8], memoryAreas.chrRam + 8192);
  EXPECT_EQ(ppu.chrPages[15], memoryAreas.chrRam + 15 * 1024);
}

TEST_F(HostTableTest, MirroringAndNameTables) {
  loadStandard();
  struct Case {
    int word;
    int screens[4];
  };
  for (Case c : {Case{hostMirrorHorizontal, {0, 0, 1, 1}}, Case{hostMirrorVertical, {0, 1, 0, 1}},
                 Case{hostMirrorFourScreen, {0, 1, 2, 3}}, Case{hostMirrorSingleLow, {0, 0, 0, 0}},
                 Case{hostMirrorSingleHigh, {1, 1, 1, 1}}}) {
    hostCall(c.word);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ppu.nameTablePages[i], memoryAreas.nameTables + c.screens[i] * 1024) << c.word;
  }
  // Here the plug-in picks the screens itself, from eight of 1 KB: screen 3 is at 3072 and screen
  // 7 at 7168.
  hostFunction<HostSetNameTablesFn>(hostSetNameTables)(3, 2, 7, 4);
  EXPECT_EQ(ppu.nameTablePages[0], memoryAreas.nameTables + 3072);
  EXPECT_EQ(ppu.nameTablePages[2], memoryAreas.nameTables + 7168);

  // With the four-screen bit set, each of the mirroring calls gives four separate screens. The
  // explicit call below still gets what it asks for.
  imageInfo.fourScreenBit = 8;
  for (int word :
       {hostMirrorHorizontal, hostMirrorVertical, hostMirrorSingleLow, hostMirrorSingleHigh}) {
    hostCall(word);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ppu.nameTablePages[i], memoryAreas.nameTables + i * 1024) << word;
  }
  hostFunction<HostSetNameTablesFn>(hostSetNameTables)(1, 1, 1, 1);
  EXPECT_EQ(ppu.nameTablePages[3], memoryAreas.nameTables + 1024) << "not affected by four-screen";
}

TEST_F(HostTableTest, HandlersAreSetAndFetchedByPage) {
  loadStandard();
  // Handler slots are 4 KB pages: 8 is $8000 and 15 is $F000.
  hostFunction<HostSetWriteHandlerFn>(hostSetWriteHandler)(8, recordingWrite);
  hostFunction<HostSetReadHandlerFn>(hostSetReadHandler)(15, recordingRead);
  EXPECT_EQ(machine.writeHandlers[8], recordingWrite);
  EXPECT_EQ(machine.readHandlers[15], recordingRead);
  EXPECT_EQ(hostFunction<HostGetWriteHandlerFn>(hostGetWriteHandler)(8), recordingWrite);
  EXPECT_EQ(hostFunction<HostGetReadHandlerFn>(hostGetReadHandler)(15), recordingRead);

  // No handler means the default one: the bus calls every entry.
  hostFunction<HostSetWriteHandlerFn>(hostSetWriteHandler)(9, nullptr);
  hostFunction<HostSetReadHandlerFn>(hostSetReadHandler)(9, nullptr);
  EXPECT_EQ(machine.writeHandlers[9], defaultWrite);
  EXPECT_EQ(machine.readHandlers[9], defaultRead);
}

TEST_F(HostTableTest, SramSizeAndItsLimit) {
  auto setSramSize = hostFunction<HostSetSizeFn>(hostSetSramSize);
  setSramSize(8192);
  EXPECT_EQ(imageInfo.sramSize, 8192u);
  // The limit is inclusive. 0x10000 is the whole 64 KB work RAM and raises no box; one byte more
  // raises it.
  setSramSize(0x10000);
  EXPECT_EQ(imageInfo.sramSize, 0x10000u);
  EXPECT_TRUE(host.boxes().empty());
  setSramSize(0x10001);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"sram size to big"});
  EXPECT_EQ(imageInfo.sramSize, 0x10000u) << "never more than the work RAM";
}

// ---- guards ----

TEST_F(HostTableTest, WindowsPastTheTablesAreNotTouched) {
  loadStandard();
  // Copies both states, so the comparisons below cover the whole tables and not just the slots
  // named in the calls.
  MachineState before = machine;
  PpuState ppuBefore = ppu;
  // Slot 16 would begin at window 32, the first one past the table.
  hostMap(hostMapPrg32k, 16, 0);
  // Doubling the largest slot number and stepping through four windows would wrap round to windows
  // 0 and 1, so the slot has to be refused before any arithmetic.
  hostMap(hostMapPrg8k, ~uintptr_t{0}, 0);
  hostMap(hostMapWram32k, 20, 0);
  hostMap(hostMapChrRom8k, 16, 0);
  hostMap(hostMapChrRam1k, 99, 0);
  hostFunction<HostSetWriteHandlerFn>(hostSetWriteHandler)(16, recordingWrite);
  hostFunction<HostSetReadHandlerFn>(hostSetReadHandler)(~uintptr_t{0}, recordingRead);
  EXPECT_EQ(hostFunction<HostGetWriteHandlerFn>(hostGetWriteHandler)(16), nullptr);
  EXPECT_EQ(hostFunction<HostGetReadHandlerFn>(hostGetReadHandler)(16), nullptr);
  EXPECT_TRUE(std::equal(std::begin(before.readPages), std::end(before.readPages),
                         std::begin(machine.readPages)));
  EXPECT_TRUE(std::equal(std::begin(before.writePages), std::end(before.writePages),
                         std::begin(machine.writePages)));
  EXPECT_TRUE(std::equal(std::begin(before.writeHandlers), std::end(before.writeHandlers),
                         std::begin(machine.writeHandlers)));
  EXPECT_TRUE(std::equal(std::begin(before.readHandlers), std::end(before.readHandlers),
                         std::begin(machine.readHandlers)));
  EXPECT_TRUE(std::equal(std::begin(ppuBefore.chrPages), std::end(ppuBefore.chrPages),
                         std::begin(ppu.chrPages)));

  // A mapping that runs off the end keeps the part that fits.
  hostMap(hostMapPrg32k, 12, 0);
  for (int window = 24; window < 32; ++window) EXPECT_EQ(prgOffset(window), (window - 24) * 2048);
  // The page tables share their struct with other state, which an overrun could change.
  EXPECT_EQ(machine.padStrobeStep, before.padStrobeStep);
  hostMap(hostMapChrRom8k, 12, 0);
  for (int page = 12; page < 16; ++page) EXPECT_EQ(chrOffset(page), (page - 12) * 1024);
  // CHR pages 12 to 19 were asked for, and the four past the end must not spill into the name
  // table pointers.
  EXPECT_TRUE(std::equal(std::begin(ppuBefore.nameTablePages), std::end(ppuBefore.nameTablePages),
                         std::begin(ppu.nameTablePages)));
}

TEST_F(HostTableTest, A32kMappingOfA16kImageMirrorsIt) {
  ASSERT_EQ(loadAndBoot("nrom128.nes", markedImage(1, 1).bytes()), 0);
  hostMap(hostMapPrg32k, 8, 0);
  for (int window = 16; window < 24; ++window) {
    EXPECT_EQ(machine.readPages[window], machine.readPages[window + 8]) << window;
    EXPECT_EQ(prgOffset(window), (window - 16) * 2048);
  }
  EXPECT_EQ(cpuSees(0xFFFF), 15);
  // Bank 3 starts at 96 KB, and 96 & 15 is 0, so the same 16 KB shows again. Window 31 is 30 KB
  // into the mapping, which wraps to 14 KB, or 14336.
  hostMap(hostMapPrg32k, 8, 3);
  EXPECT_EQ(prgOffset(31), 14336);
}

TEST_F(HostTableTest, ChrMappingsBeyondAThreeBankRomWrapInsideIt) {
  ASSERT_EQ(loadAndBoot("chr3.nes", markedImage(1, 3).bytes()), 0);  // 24 KB, mask 31
  // A mask of 31 lets page 30 through, but the ROM ends after page 23. The page wraps a second
  // time, by the real size: 30 - 24 = 6.
  hostMap(hostMapChrRom1k, 0, 30);
  EXPECT_EQ(chrOffset(0), 6 * 1024);
  // Bank 3 would cover pages 24 to 31, all past the end. The test asks just that each page lies
  // within the ROM, where the last one starts at 23 KB.
  hostMap(hostMapChrRom8k, 0, 3);
  for (int page = 0; page < 8; ++page) {
    EXPECT_GE(chrOffset(page), 0);
    EXPECT_LE(chrOffset(page), 24 * 1024 - 1024);
  }
}

// Without CHR ROM the request falls back to CHR RAM, which stays writable. Bank numbers wrap here,
// unlike in the CHR RAM calls, which refuse them: page 20 becomes page 4.
TEST_F(HostTableTest, ChrRomMappingWithoutChrRomShowsChrRam) {
  ASSERT_EQ(loadAndBoot("chrram.nes", markedImage(2, 0).bytes()), 0);
  hostMap(hostMapChrRom8k, 0, 1);
  for (int page = 0; page < 8; ++page) {
    EXPECT_EQ(ppu.chrPages[page], memoryAreas.chrRam + (8 + page) * 1024) << page;
    EXPECT_EQ(ppu.chrWritePages[page], ppu.chrPages[page]) << page;
  }
  hostMap(hostMapChrRom4k, 0, 5);  // 20 KB into a 16 KB RAM wraps
  EXPECT_EQ(ppu.chrPages[0], memoryAreas.chrRam + 4 * 1024);
}

TEST_F(HostTableTest, NameTablesAboveSevenAreMasked) {
  loadStandard();
  // Each number keeps its low three bits: 8 becomes 0, 15 becomes 7, 1000 becomes 0 and the
  // largest value becomes 7.
  hostFunction<HostSetNameTablesFn>(hostSetNameTables)(8, 15, 1000, ~uintptr_t{0});
  EXPECT_EQ(ppu.nameTablePages[0], memoryAreas.nameTables);
  EXPECT_EQ(ppu.nameTablePages[1], memoryAreas.nameTables + 7 * 1024);
  EXPECT_EQ(ppu.nameTablePages[2], memoryAreas.nameTables + (1000 & 7) * 1024);
  EXPECT_EQ(ppu.nameTablePages[3], memoryAreas.nameTables + 7 * 1024);
}

TEST_F(HostTableTest, UnmapOutsideTheOpenBusSlotsIsIgnored) {
  loadStandard();
  // Puts ROM into slots 8 to 15 first, so an unmapping that wrongly took effect there would change
  // the tables.
  hostMap(hostMapPrg32k, 8, 0);
  MachineState before = machine;
  for (uintptr_t slot :
       {uintptr_t{0}, uintptr_t{3}, uintptr_t{8}, uintptr_t{15}, uintptr_t{16}, ~uintptr_t{0}})
    hostFunction<HostSlotFn>(hostUnmapCpuPage)(slot);
  EXPECT_TRUE(std::equal(std::begin(before.readPages), std::end(before.readPages),
                         std::begin(machine.readPages)));
  EXPECT_TRUE(std::equal(std::begin(before.writePages), std::end(before.writePages),
                         std::begin(machine.writePages)));
}

TEST_F(HostTableTest, WorkRamBanksPast64kWrap) {
  // 2 MB of PRG ROM gives a mask that lets 72 KB pass unchanged, so work RAM needs a bound of its
  // own: 72 - 64 leaves 8 KB.
  ASSERT_EQ(loadAndBoot("big.nes", ImageBuilder(128, 0).bytes()), 0);  // PRG mask 2047
  hostMap(hostMapWram8k, 6, 9);  // 72 KB into the 64 KB work RAM
  EXPECT_EQ(offsetIn(machine.readPages[12], memoryAreas.workRam), 8192);
  EXPECT_EQ(offsetIn(machine.writePages[13], memoryAreas.workRam), 8192 + 2048);
  hostMap(hostMapWram32k, 4, 1);  // bytes 32 KB-64 KB exactly, at $4000-$BFFF
  EXPECT_EQ(offsetIn(machine.readPages[8], memoryAreas.workRam), 32768);
  EXPECT_EQ(offsetIn(machine.readPages[23], memoryAreas.workRam), 65536 - 2048);
  // Any window inside the RAM is accepted, and the last one starts 2 KB before its end.
  hostMap(hostMapWram32k, 4, 255);
  for (int window = 8; window < 24; ++window) {
    EXPECT_GE(offsetIn(machine.readPages[window], memoryAreas.workRam), 0);
    EXPECT_LE(offsetIn(machine.readPages[window], memoryAreas.workRam), 65536 - 2048);
  }
}

TEST_F(HostTableTest, MappingsFollowTheRomThatExistsNotTheHeader) {
  loadStandard();
  // A refused image leaves its header values beside the previous image's blocks.
  ImageBuilder claims(64, 64);
  std::vector<uint8_t> bytes = claims.bytes();
  // The header claims 1 MB of PRG and 512 KB of CHR, but the file stops at 20000 bytes, so the
  // load is refused with 2.
  bytes.resize(20000);
  EXPECT_EQ(loadImageFile("claims.nes", bytes), 2);
  ASSERT_EQ(imageInfo.prgBanks, 64);
  ASSERT_EQ(imageInfo.prgMask, 1023);
  // Bank 63 starts at 1008 KB, which passes the mask of 1023 taken from the refused header. The 32
  // KB block still in place has to set the limit, and likewise the 8 KB CHR block for a bank at
  // 504 KB.
  hostMap(hostMapPrg16k, 8, 63);
  hostMap(hostMapChrRom8k, 0, 63);
  for (int window = 16; window < 24; ++window) {
    EXPECT_GE(prgOffset(window), 0);
    EXPECT_LE(prgOffset(window), 32768 - 2048);
  }
  for (int page = 0; page < 8; ++page) {
    EXPECT_GE(chrOffset(page), 0);
    EXPECT_LE(chrOffset(page), 8192 - 1024);
  }
}

}  // namespace
