// Save states: the sections of the file, their size fields and flag bits,
// short files, hostile files, the commands and a run that continues exactly.
#include "state/save_state.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "apu/apu.h"
#include "apu/apu_state_text.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/mapper_plugin.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/tv_system.h"
#include "platform/command_ids.h"
#include "ppu/ppu_state.h"
#include "state/save_slot.h"
#include "tests/support/fifo.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Offsets of the fixed sections.
constexpr size_t ramAt = 0, cpuAt = 2048, ppuAt = 2055, spriteAt = 2065, paletteAt = 2321,
                 padAt = 2353, wramLengthAt = 2357, wramAt = 2359;
// Adds up to 2360. With a work RAM length of zero, the flags byte is at 2359, and when no flag is
// set either, the APU text starts right here.
constexpr size_t fixedBytes = 2048 + 7 + 10 + 256 + 32 + 4 + 2 + 1;
// The checksum section that ends every state: a mark and the CRC-32 of the rest.
constexpr size_t checksumBytes = 8;

// The same state as written before states carried a checksum; tests edit such
// states to build the files they need.
std::vector<uint8_t> withoutChecksum(std::vector<uint8_t> bytes) {
  // The state must be at least eight bytes long, or the subtraction wraps to a huge size.
  bytes.resize(bytes.size() - checksumBytes);
  return bytes;
}

// Takes the length from the current file position, so the writer must have left the stream at its
// end. The flush comes before the switch from writing to reading, and the rewind puts the read at
// the first byte.
std::vector<uint8_t> fileBytes(std::FILE* file) {
  std::fflush(file);
  long end = std::ftell(file);
  std::vector<uint8_t> bytes(static_cast<size_t>(end));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  return bytes;
}

// The caller owns the stream and closes it, which also deletes the temporary file. The rewind
// matters, since a reader would otherwise start at the end and see an empty file.
std::FILE* fileOf(const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// A mapper instance of our own whose 128 state bytes the tests can see.
uint8_t mapperBytesSaved[128];
uint8_t mapperBytesLoaded[128];
// Counts the calls, so that a test can tell a block handed over once from one that a failed load
// must not hand over.
int mapperLoads = 0;
// The plug-in calls these through plain addresses with no object to pass along, so the buffers
// they use stand outside the fixture.
void fakeSaveMapperState(uint8_t* bytes) { std::memcpy(bytes, mapperBytesSaved, 128); }
void fakeLoadMapperState(uint8_t* bytes) {
  std::memcpy(mapperBytesLoaded, bytes, 128);
  ++mapperLoads;
}

// Runs the state code on temporary streams: saved() collects what writeState writes, and load()
// feeds bytes to readState and returns its code. Tests that count bytes first choose a mapper with
// useNoMapper or useFakeMapper, because the mapper decides whether 128 more bytes follow the APU
// text.
class StateTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    // The mapper buffers and the counter are globals that outlive a test, so each test starts them
    // afresh.
    mapperLoads = 0;
    std::memset(mapperBytesLoaded, 0, sizeof mapperBytesLoaded);
    // Since 3 is odd, the 128 values all differ: 0 gives 1, 1 gives 4 and 127 gives 126 after the
    // wrap. A block shifted by a byte or partly copied therefore shows.
    for (int i = 0; i < 128; ++i) mapperBytesSaved[i] = static_cast<uint8_t>(i * 3 + 1);
  }
  void TearDown() override {
    if (mapperPlugin.instance == fakeInstance) mapperPlugin.instance = realInstance;
    MachineTest::TearDown();
  }

  // Installs a zeroed instance with just the chosen entries filled. An entry left at zero means
  // that the mapper lacks that function, so saving and loading can be tested apart.
  void useFakeMapper(bool saves, bool loads) {
    realInstance = mapperPlugin.instance;
    std::memset(fakeInstance, 0, sizeof fakeInstance);
    // The instance is a table of plain words, so the function goes in as an integer holding its
    // address.
    if (saves) fakeInstance[instanceSaveState] = reinterpret_cast<uintptr_t>(&fakeSaveMapperState);
    if (loads) fakeInstance[instanceLoadState] = reinterpret_cast<uintptr_t>(&fakeLoadMapperState);
    mapperPlugin.instance = fakeInstance;
  }
  // With no save or load entry in the instance, a state has no mapper block.
  void useNoMapper() {
    realInstance = mapperPlugin.instance;
    std::memset(fakeInstance, 0, sizeof fakeInstance);
    mapperPlugin.instance = fakeInstance;
  }

  // Without a code pointer, a failed write fails the test. With one, the caller gets the code and
  // also the bytes that were written before the failure.
  std::vector<uint8_t> saved(int* code = nullptr) {
    std::FILE* file = std::tmpfile();
    int result = writeState(file);
    if (code)
      *code = result;
    else
      EXPECT_EQ(result, 0);
    std::vector<uint8_t> bytes = fileBytes(file);
    std::fclose(file);
    return bytes;
  }
  int load(const std::vector<uint8_t>& bytes) {
    std::FILE* file = fileOf(bytes);
    int code = readState(file);
    std::fclose(file);
    return code;
  }

  // The machine holds what `state` holds, and the mapper got its block.
  void expectLoaded(const std::vector<uint8_t>& state) {
    // Counts back from the end because the APU text has no fixed length. The state passed in must
    // end in a mapper block and a checksum.
    const size_t mapperAt = state.size() - checksumBytes - 128;
    const std::vector<uint8_t> now = saved();
    EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.begin() + mapperAt),
              std::vector<uint8_t>(state.begin(), state.begin() + mapperAt));
    // The mapper block is compared by itself: the fake mapper saves from one buffer and loads into
    // another, so a new save would not show what was loaded.
    EXPECT_EQ(std::vector<uint8_t>(state.begin() + mapperAt, state.end() - checksumBytes),
              std::vector<uint8_t>(mapperBytesLoaded, mapperBytesLoaded + 128));
  }

  uintptr_t fakeInstance[instanceWordCount] = {};
  uintptr_t* realInstance = nullptr;
};

uint8_t* ram() { return memoryAreas.internalRam; }
uint8_t* wram() { return memoryAreas.workRam; }
uint8_t* nameTables() { return memoryAreas.nameTables; }
uint8_t* chrRam() { return memoryAreas.chrRam; }

// ---------------------------------------------------------------- sizes

struct SizeCase {
  const char* name;
  // Called after the memories and the work RAM size were reset, so it sets just what its case
  // needs.
  std::function<void()> prepare;
  size_t optionalBytes;  // beyond the fixed sections
};

TEST_F(StateTest, SizeFollowsTheMemoryInUse) {
  useNoMapper();
  const SizeCase cases[] = {
      {"all zero", [] {}, 0},
      {"name table 0", [] { nameTables()[1023] = 1; }, 1024},
      {"name table 1", [] { nameTables()[1024] = 1; }, 1024},
      {"both name tables", [] { nameTables()[0] = nameTables()[2047] = 1; }, 2048},
      {"name tables 2 and 3 only", [] { nameTables()[2048] = nameTables()[4095] = 1; }, 0},
      {"chr ram", [] { chrRam()[8191] = 1; }, 8192},
      {"chr ram past 8 KB only", [] { chrRam()[8192] = 1; }, 0},
      {"work ram, no size", [] { wram()[0] = 1; }, 8192},
      {"work ram past 8 KB, no size", [] { wram()[8192] = 1; }, 0},
      {"work ram of 16 KB",
       [] {
         imageInfo.sramSize = 16384;
         wram()[12000] = 1;
       },
       16384},
      {"work ram of 4 KB, byte beyond",
       [] {
         imageInfo.sramSize = 4096;
         wram()[5000] = 1;
       },
       0},
      {"work ram of 64 KB, all zero", [] { imageInfo.sramSize = 65536; }, 0},
      {"everything", [] { nameTables()[5] = nameTables()[1500] = chrRam()[0] = wram()[8191] = 1; },
       1024 + 1024 + 8192 + 8192},
  };
  // Holds the APU text and the eight checksum bytes together. The cases don't touch the APU, so
  // this part keeps its length through the loop. It has to be measured while the optional memories
  // are still all zero.
  size_t apuText = saved().size() - fixedBytes;
  for (const SizeCase& c : cases) {
    std::memset(nameTables(), 0, nameTableMemorySize);
    std::memset(chrRam(), 0, chrRamSize);
    std::memset(wram(), 0, workRamSize);
    // Reset with the memories, or the 16 KB of one case would change how much work RAM the next
    // one saves.
    imageInfo.sramSize = 0;
    c.prepare();
    std::vector<uint8_t> bytes = saved();
    EXPECT_EQ(bytes.size(), fixedBytes + c.optionalBytes + apuText) << c.name;
    // The length is stored low byte first, and the flags byte follows directly behind that many
    // bytes of work RAM.
    size_t n = bytes[wramLengthAt] | bytes[wramLengthAt + 1] << 8;
    size_t flags = bytes[wramAt + n];
    // The low three bits mark name table 0, name table 1 and CHR RAM, while work RAM is told by
    // its length alone. In the 16 KB case all 16384 optional bytes are work RAM, so no bit is
    // expected. In the last case 18432 differs from n = 8192, so some bit must be set.
    EXPECT_EQ((flags & 7) != 0, c.optionalBytes > 0 && c.optionalBytes != n) << c.name;
  }
}

TEST_F(StateTest, MapperBlockIsPresentWhenTheMapperKeepsState) {
  useNoMapper();
  size_t without = saved().size();
  useFakeMapper(true, true);
  std::vector<uint8_t> bytes = saved();
  ASSERT_EQ(bytes.size(), without + 128);
  // The mapper block lies directly in front of the checksum here.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - checksumBytes - 128, bytes.end() - checksumBytes),
            std::vector<uint8_t>(mapperBytesSaved, mapperBytesSaved + 128));

  std::memset(mapperBytesLoaded, 0, sizeof mapperBytesLoaded);
  EXPECT_EQ(load(bytes), 0);
  EXPECT_EQ(mapperLoads, 1);
  EXPECT_EQ(std::memcmp(mapperBytesLoaded, mapperBytesSaved, 128), 0);

  // A mapper that only loads reads a block that a state without one lacks.
  useFakeMapper(false, true);
  // The checksum has to go first, as the block lies in front of it. What remains ends with the APU
  // text, where a mapper that loads still asks for its 128 bytes and reports 70.
  std::vector<uint8_t> noBlock = withoutChecksum(bytes);
  noBlock.resize(noBlock.size() - 128);
  EXPECT_EQ(load(noBlock), 70);
  // A mapper without state ignores what follows the APU text.
  useNoMapper();
  EXPECT_EQ(load(bytes), 0);
}

// A plug-in that keeps no state now passes over the block one that did wrote,
// and still finds the chunks behind it.
TEST_F(StateTest, ChunksFollowAMapperBlockThisPluginDoesNotRead) {
  useFakeMapper(true, true);
  machine.imageLoaded = true;
  imageInfo.prgRomCrc = 0x1234;
  const std::vector<uint8_t> bytes = saved();
  useNoMapper();
  EXPECT_EQ(load(bytes), 0);
  // A state saved with an image loaded carries the image's CRC behind the mapper block. Changing
  // the CRC must now refuse the same bytes, which shows that the load really reached that chunk
  // and did not stop at the block.
  imageInfo.prgRomCrc = 0x4321;
  EXPECT_EQ(load(bytes), errorOtherImage);
  machine.imageLoaded = false;
}

// ---------------------------------------------------------------- fields

TEST_F(StateTest, RegistersPortsAndMemoriesRoundTrip) {
  useNoMapper();
  for (uint32_t i = 0; i < internalRamSize; ++i) ram()[i] = static_cast<uint8_t>(i * 7 + 3);
  // The fields run A, X, Y, S and PC, then the flag holders for N, V, D, I, Z and C. The Z holder
  // is inverted: zero means that Z is set. So all six flags are on here.
  machine.cpu = CpuRegisters{0x12, 0x34, 0x56, 0xF0, 0xC123, 0x80, 0x40, 0x08, 0x04, 0, 1};
  ppu.control = 0x90;
  ppu.mask = 0x1E;
  ppu.oamAddress = 0x44;
  ppu.tempAddress = 0x2C5A;
  ppu.vramAddress = 0x73E1;
  ppu.readBuffer = 0xAB;
  ppu.dataLatch = 0xCD;
  ppu.writeToggle = 1;
  ppu.fineX = 5;
  for (int i = 0; i < 256; ++i) ppu.spriteRam[i] = static_cast<uint8_t>(255 - i);
  for (int i = 0; i < 32; ++i) ppu.paletteRam[i] = static_cast<uint8_t>((i * 5) & 0x3F);
  machine.padStrobeStep = 1;
  machine.padReadCount[0] = 3;
  // More than the seven bits a state keeps for a count: 200 is 0xC8, and 0x48 remains.
  machine.padReadCount[1] = 200;
  for (int i = 0; i < 8192; ++i) wram()[i] = static_cast<uint8_t>(i ^ (i >> 8));
  for (int i = 0; i < 2048; ++i) nameTables()[i] = static_cast<uint8_t>(i * 13);
  for (int i = 0; i < 8192; ++i) chrRam()[i] = static_cast<uint8_t>(i * 31 + 1);
  machine.cycleCount = 6;

  std::vector<uint8_t> bytes = saved();
  // The status byte comes first: 0x80, 0x40, 0x08, 0x04, 0x02 and 0x01 make 0xCF. Then follow A,
  // X, Y and S, and PC with its low byte first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + cpuAt, bytes.begin() + ppuAt),
            (std::vector<uint8_t>{0xCF, 0x12, 0x34, 0x56, 0xF0, 0x23, 0xC1}));
  // Both addresses are stored low byte first. The last byte packs fineX into bits 0 to 2 and the
  // write toggle into bit 3, so 5 and 1 give 0x0D.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + ppuAt, bytes.begin() + spriteAt),
            (std::vector<uint8_t>{0x90, 0x1E, 0x44, 0x5A, 0x2C, 0xE1, 0x73, 0xAB, 0xCD, 0x0D}));
  // Bit 7 of the first pad byte holds the strobe step and the lower seven bits the read count: 1
  // and 3 give 0x83.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + padAt, bytes.begin() + wramLengthAt),
            (std::vector<uint8_t>{0x83, 0x48, 0, 0}));
  EXPECT_EQ(bytes[wramLengthAt], 0x00);
  EXPECT_EQ(bytes[wramLengthAt + 1], 0x20);
  EXPECT_EQ(bytes[wramAt + 8192], 0x67);  // cycle count 6, all three memories

  // Scramble everything, then load.
  std::vector<uint8_t> ramCopy(ram(), ram() + internalRamSize);
  std::vector<uint8_t> wramCopy(wram(), wram() + 8192);
  std::vector<uint8_t> ntCopy(nameTables(), nameTables() + 2048);
  std::vector<uint8_t> chrCopy(chrRam(), chrRam() + 8192);
  PpuState ppuCopy = ppu;
  CpuRegisters cpuCopy = machine.cpu;
  // A filling that differs from the saved patterns makes a section that the load skips show up as
  // 0xEE in the comparisons below.
  std::memset(ram(), 0xEE, internalRamSize);
  std::memset(wram(), 0xEE, 8192);
  std::memset(nameTables(), 0xEE, 2048);
  std::memset(chrRam(), 0xEE, 8192);
  machine.cpu = CpuRegisters{};
  ppu = PpuState{};
  // The ten PPU bytes of a state don't hold the name table pages, so the first entry is put back
  // by hand after the reset.
  ppu.nameTablePages[0] = ppuCopy.nameTablePages[0];
  machine.padStrobeStep = 0;
  machine.padReadCount[0] = machine.padReadCount[1] = 0;
  machine.cycleCount = 500;

  ASSERT_EQ(load(bytes), 0);
  EXPECT_EQ(std::vector<uint8_t>(ram(), ram() + internalRamSize), ramCopy);
  EXPECT_EQ(std::vector<uint8_t>(wram(), wram() + 8192), wramCopy);
  EXPECT_EQ(std::vector<uint8_t>(nameTables(), nameTables() + 2048), ntCopy);
  EXPECT_EQ(std::vector<uint8_t>(chrRam(), chrRam() + 8192), chrCopy);
  EXPECT_EQ(machine.cpu.a, 0x12);
  EXPECT_EQ(machine.cpu.x, 0x34);
  EXPECT_EQ(machine.cpu.y, 0x56);
  EXPECT_EQ(machine.cpu.s, 0xF0);
  EXPECT_EQ(machine.cpu.pc, 0xC123);
  // N lives in bit 7 of its holder. The other bits carry no meaning, so they are masked out.
  EXPECT_EQ(machine.cpu.negative & 0x80, cpuCopy.negative & 0x80);
  EXPECT_EQ(ppu.control, 0x90);
  EXPECT_EQ(ppu.mask, 0x1E);
  EXPECT_EQ(ppu.oamAddress, 0x44);
  EXPECT_EQ(ppu.tempAddress, 0x2C5A);
  EXPECT_EQ(ppu.vramAddress, 0x73E1);
  EXPECT_EQ(ppu.readBuffer, 0xAB);
  EXPECT_EQ(ppu.dataLatch, 0xCD);
  EXPECT_EQ(ppu.writeToggle, 1);
  EXPECT_EQ(ppu.fineX, 5);
  EXPECT_EQ(std::memcmp(ppu.spriteRam, ppuCopy.spriteRam, 256), 0);
  EXPECT_EQ(std::memcmp(ppu.paletteRam, ppuCopy.paletteRam, 32), 0);
  EXPECT_EQ(machine.padStrobeStep, 1);
  EXPECT_EQ(machine.padReadCount[0], 3);
  EXPECT_EQ(machine.padReadCount[1], 0x48);
  EXPECT_EQ(machine.cycleCount, 6u);
}

struct StatusCase {
  uint8_t p;
  // The values expected in the holders after the load. A set flag comes back as its own bit of the
  // status byte, except Z: 0x82 has Z set and gives notZero 0, while 0x45 has it clear and gives
  // 1.
  uint8_t negative, overflow, decimal, interruptDisable, notZero, carry;
};

TEST_F(StateTest, StatusByteLoadsIntoTheFlagHolders) {
  useNoMapper();
  const StatusCase cases[] = {
      {0xFF, 0x80, 0x40, 0x08, 0x04, 0, 1},
      {0x00, 0, 0, 0, 0, 1, 0},
      {0x30, 0, 0, 0, 0, 1, 0},  // bits 5 and 4 mean nothing
      {0x82, 0x80, 0, 0, 0, 0, 0},
      {0x45, 0, 0x40, 0, 0x04, 1, 1},
      {0x08, 0, 0, 0x08, 0, 1, 0},
  };
  // The loop edits the status byte, and with the old checksum still attached each edited state
  // would be refused with 80.
  std::vector<uint8_t> bytes = withoutChecksum(saved());
  for (const StatusCase& c : cases) {
    bytes[cpuAt] = c.p;
    ASSERT_EQ(load(bytes), 0);
    const CpuRegisters& cpu = machine.cpu;
    EXPECT_EQ(cpu.negative, c.negative) << int(c.p);
    EXPECT_EQ(cpu.overflow, c.overflow) << int(c.p);
    EXPECT_EQ(cpu.decimal, c.decimal) << int(c.p);
    EXPECT_EQ(cpu.interruptDisable, c.interruptDisable) << int(c.p);
    EXPECT_EQ(cpu.notZero, c.notZero) << int(c.p);
    EXPECT_EQ(cpu.carry, c.carry) << int(c.p);
    // Saved again, the same byte comes back without bits 5 and 4.
    EXPECT_EQ(saved()[cpuAt], c.p & 0xCF) << int(c.p);
  }
  // Flag holders with other non-zero values still make single bits.
  machine.cpu.negative = 0x7F;  // bit 7 clear: N clear
  machine.cpu.overflow = 0x01;
  machine.cpu.decimal = 0x08;
  machine.cpu.interruptDisable = 0;
  machine.cpu.notZero = 0x20;
  machine.cpu.carry = 0;
  // Any non-zero overflow holder counts, so 0x01 still gives V, 0x40, and decimal adds 0x08. A
  // non-zero notZero keeps Z out, and negative gives nothing since its bit 7 is clear.
  EXPECT_EQ(saved()[cpuAt], 0x48);
}

TEST_F(StateTest, MemoryThatWasEmptyIsClearedOnLoad) {
  useNoMapper();
  std::memset(nameTables() + 1024, 0x21, 1024);  // only name table 1 in use
  std::vector<uint8_t> bytes = saved();
  // Work RAM is empty, so its length is zero and the flags byte stands at wramAt. The value 2 is
  // the bit of name table 1 alone.
  ASSERT_EQ(bytes[wramAt] & 7, 2);

  std::memset(nameTables(), 0x77, 4096);  // all four screens hold data now
  std::memset(chrRam(), 0x33, chrRamSize);
  // A section missing from the state means that the memory was all zero, so the load must clear it
  // and not leave the old data standing.
  ASSERT_EQ(load(bytes), 0);
  EXPECT_EQ(std::vector<uint8_t>(nameTables(), nameTables() + 1024), std::vector<uint8_t>(1024, 0));
  EXPECT_EQ(std::vector<uint8_t>(nameTables() + 1024, nameTables() + 2048),
            std::vector<uint8_t>(1024, 0x21));
  EXPECT_EQ(std::vector<uint8_t>(nameTables() + 2048, nameTables() + 4096),
            std::vector<uint8_t>(2048, 0x77))
      << "name tables 2 and 3 are not part of a state";
  EXPECT_EQ(std::vector<uint8_t>(chrRam(), chrRam() + 8192), std::vector<uint8_t>(8192, 0));
  EXPECT_EQ(std::vector<uint8_t>(chrRam() + 8192, chrRam() + chrRamSize),
            std::vector<uint8_t>(chrRamSize - 8192, 0x33))
      << "CHR RAM past 8 KB is not part of a state";
}

TEST_F(StateTest, EmptyWorkRamIsClearedOnLoad) {
  useNoMapper();
  const struct {
    uint32_t sramSize;
    // The bytes that a load of an empty state clears: the size the image gives, or 8 KB when it
    // gives none.
    uint32_t inUse;
  } cases[] = {{0, 8192}, {2048, 2048}, {16384, 16384}};
  for (const auto& c : cases) {
    imageInfo.sramSize = c.sramSize;
    std::memset(wram(), 0, workRamSize);
    const std::vector<uint8_t> bytes = saved();
    // Joining the two length bytes with OR is enough here, as the result is zero just when both
    // are zero.
    ASSERT_EQ(bytes[wramLengthAt] | bytes[wramLengthAt + 1], 0) << c.sramSize;
    std::memset(wram(), 0x5C, workRamSize);
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(std::count(wram(), wram() + c.inUse, 0), c.inUse) << c.sramSize;
    // The first byte behind the area in use must survive, or the clearing went too far.
    EXPECT_EQ(wram()[c.inUse], 0x5C) << c.sramSize;
    EXPECT_EQ(saved(), bytes) << c.sramSize;
  }
}

TEST_F(StateTest, CycleCountTravelsInTheFlagsByte) {
  useNoMapper();
  const struct {
    // Only the low four bits of the count fit in the upper half of the flags byte. So 13 becomes
    // 0xD0 and comes back whole, while 0x123 is stored as 0x30 and comes back as 3.
    uint32_t saved;
    uint8_t flagsHigh;
    uint32_t loaded;
  } cases[] = {{0, 0x00, 0}, {5, 0x50, 5}, {7, 0x70, 7}, {13, 0xD0, 13}, {0x123, 0x30, 3}};
  for (const auto& c : cases) {
    machine.cycleCount = c.saved;
    std::vector<uint8_t> bytes = saved();
    EXPECT_EQ(bytes[wramAt] & 0xF0, c.flagsHigh) << c.saved;
    machine.cycleCount = 999;
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(machine.cycleCount, c.loaded) << c.saved;
  }
}

TEST_F(StateTest, WorkRamLoadKeepsTheRestOfWorkRam) {
  useNoMapper();
  std::vector<uint8_t> bytes = withoutChecksum(saved());  // n = 0
  // Builds a state with three bytes of work RAM: the sections before the length, the length 3 with
  // its low byte first, the bytes themselves, and then the rest from the flags byte on. The source
  // has length zero, so its flags byte is found at wramAt.
  std::vector<uint8_t> withRam(bytes.begin(), bytes.begin() + wramLengthAt);
  withRam.push_back(3);
  withRam.push_back(0);
  withRam.insert(withRam.end(), {0xA1, 0xA2, 0xA3});
  withRam.insert(withRam.end(), bytes.begin() + wramAt, bytes.end());
  std::memset(wram(), 0x5C, workRamSize);
  ASSERT_EQ(load(withRam), 0);
  EXPECT_EQ(wram()[0], 0xA1);
  EXPECT_EQ(wram()[2], 0xA3);
  // Unlike a length of zero, which clears the area in use, a length of three overwrites three
  // bytes and leaves what follows.
  EXPECT_EQ(wram()[3], 0x5C);
  EXPECT_EQ(wram()[workRamSize - 1], 0x5C);
}

TEST_F(StateTest, LargestWorkRamLengthFills64KbLessOne) {
  useNoMapper();
  std::vector<uint8_t> bytes = withoutChecksum(saved());
  std::vector<uint8_t> big(bytes.begin(), bytes.begin() + wramLengthAt);
  // 0xFFFF is the most that the two length bytes can say, one short of 64 KB. The marker in the
  // last byte of that range must therefore stay.
  big.push_back(0xFF);
  big.push_back(0xFF);
  for (int i = 0; i < 0xFFFF; ++i) big.push_back(static_cast<uint8_t>(i * 11));
  big.insert(big.end(), bytes.begin() + wramAt, bytes.end());
  std::memset(wram(), 0, workRamSize);
  wram()[0xFFFF] = 0x42;
  ASSERT_EQ(load(big), 0);
  EXPECT_EQ(wram()[0xFFFE], static_cast<uint8_t>(0xFFFE * 11));
  EXPECT_EQ(wram()[0xFFFF], 0x42);
}

TEST_F(StateTest, SixtyFourKilobyteWorkRamInUseIsRefused) {
  useNoMapper();
  imageInfo.sramSize = 65536;
  wram()[40000] = 1;
  int code = -1;
  std::vector<uint8_t> bytes = saved(&code);
  // A length of 65536 needs 17 bits and would wrap to zero in the file, so the write stops with
  // the code of the length section. The sections before it are already out, which is why the file
  // ends at 2357 bytes. The same size with all bytes zero can be saved, as its length is zero.
  EXPECT_EQ(code, 50);
  EXPECT_EQ(bytes.size(), wramLengthAt) << "nothing of the length is written";
}

// ---------------------------------------------------------------- short files

TEST_F(StateTest, ShortFileGivesTheCodeOfTheSectionItEndsIn) {
  // The mapper and one non-zero byte in each memory bring all the optional sections into the file,
  // so that a cut can fall in any of them.
  useFakeMapper(true, true);
  wram()[100] = 1;
  nameTables()[10] = nameTables()[1030] = 1;
  chrRam()[8000] = 1;
  std::vector<uint8_t> full = saved();
  constexpr size_t flagsAt = wramAt + 8192, nt0At = flagsAt + 1, nt1At = nt0At + 1024,
                   chrAt = nt1At + 1024, apuAt = chrAt + 8192;
  // These two are counted from the end because the length of the APU text before them varies.
  const size_t checksumAt = full.size() - checksumBytes, mapperAt = checksumAt - 128;
  // The code belongs to the section of the first missing byte. At length 2047 the internal RAM is
  // incomplete and gives 10. At 2048 it is whole, the registers are missing, and the code is 11.
  const struct {
    size_t length;
    int code;
  } cases[] = {
      {0, 10},
      {ramAt + 1, 10},
      {cpuAt - 1, 10},
      {cpuAt, 11},
      {ppuAt - 1, 11},
      {ppuAt, 20},
      {spriteAt - 1, 20},
      {spriteAt, 21},
      {paletteAt - 1, 21},
      {paletteAt, 22},
      {padAt - 1, 22},
      {padAt, 40},
      {wramLengthAt - 1, 40},
      {wramLengthAt, 50},
      {wramLengthAt + 1, 50},
      {wramAt, 51},
      {flagsAt - 1, 51},
      {flagsAt, 52},
      {nt0At, 53},
      {nt1At - 1, 53},
      {nt1At, 54},
      {chrAt - 1, 54},
      {chrAt, 55},
      {apuAt - 1, 55},
      {apuAt, 60},
      {apuAt + 5, 60},
      {(apuAt + mapperAt) / 2, 60},
      {mapperAt - 3, 60},
      {mapperAt, 70},
      {checksumAt - 1, 70},
      {checksumAt, 0},  // a state written before the checksum section existed
      {checksumAt + 1, 80},
      {full.size() - 1, 80},
      {full.size(), 0},
  };
  for (const auto& c : cases) {
    // Stops the test before an iterator would be moved past the end of the full state.
    ASSERT_LE(c.length, full.size());
    EXPECT_EQ(load(std::vector<uint8_t>(full.begin(), full.begin() + c.length)), c.code)
        << "length " << c.length;
  }
}

// Sets every part of the machine that a state holds to values of its own.
void fillMachine(uint8_t seed) {
  for (uint32_t i = 0; i < internalRamSize; ++i) ram()[i] = static_cast<uint8_t>(seed + i * 3);
  machine.cpu = CpuRegisters{seed,
                             static_cast<uint8_t>(seed + 1),
                             2,
                             0xF0,
                             static_cast<uint16_t>(0xC000 + seed),
                             0x80,
                             0,
                             0x08,
                             0x04,
                             1,
                             1};
  ppu.control = seed;
  ppu.vramAddress = static_cast<uint16_t>(0x2000 + seed);
  for (int i = 0; i < 256; ++i) ppu.spriteRam[i] = static_cast<uint8_t>(seed ^ i);
  for (int i = 0; i < 32; ++i) ppu.paletteRam[i] = static_cast<uint8_t>((seed + i) & 0x3F);
  machine.padReadCount[0] = seed & 7;
  // The seed must not be 0, 0xFE or 0xFF. Each of these would fill one of the three memories with
  // zeros, its section would drop out of the state, and the fixed offsets the tests use would no
  // longer fit.
  std::memset(wram(), seed, 8192);
  std::memset(nameTables(), seed + 1, 2048);
  std::memset(chrRam(), seed + 2, 8192);
  machine.cycleCount = seed & 7;
  // The channels are enabled first, since a write to 0x4003 loads the length counter of an enabled
  // channel only.
  apuWriteRegister(0, 0x4015, 0x0F);
  apuWriteRegister(0, 0x4002, seed);
  apuWriteRegister(0, 0x4003, 0x09);
  // This changes what the next save writes, not what the mapper was last given to load.
  for (int i = 0; i < 128; ++i) mapperBytesSaved[i] = static_cast<uint8_t>(seed * 5 + i);
}

struct Damage {
  const char* name;
  // Edits a fresh copy of a good state, so that one damage does not add to another.
  std::function<void(std::vector<uint8_t>&)> apply;
  int code;
};

TEST_F(StateTest, FailedLoadLeavesTheMachineExactlyAsItWas) {
  useFakeMapper(true, true);
  fillMachine(0x21);
  const std::vector<uint8_t> other = saved();
  constexpr size_t flagsAt = wramAt + 8192, nt0At = flagsAt + 1, nt1At = nt0At + 1024,
                   chrAt = nt1At + 1024, apuAt = chrAt + 8192;
  // Captures the length by value, because the returned function is called later, from the table.
  auto cutAt = [](size_t length) {
    return [length](std::vector<uint8_t>& bytes) { bytes.resize(length); };
  };
  const Damage damages[] = {
      {"cut in the cpu registers", cutAt(cpuAt + 3), 11},
      {"cut in the palette", cutAt(paletteAt + 31), 22},
      {"cut in the work ram", cutAt(wramAt + 100), 51},
      {"cut in name table 1", cutAt(nt1At + 10), 54},
      {"cut in the chr ram", cutAt(chrAt + 8191), 55},
      {"cut in the apu text", cutAt(apuAt + 40), 60},
      {"bad apu value", [](std::vector<uint8_t>& bytes) { bytes[apuAt] = 'x'; }, 60},
      {"cut in the mapper block", cutAt(other.size() - checksumBytes - 1), 70},
      {"wrong checksum", [](std::vector<uint8_t>& bytes) { bytes.back() ^= 1; }, 80},
      {"bytes behind the last section", [](std::vector<uint8_t>& bytes) { bytes.push_back(0); },
       80},
  };
  // The machine now differs from the state being loaded, so even a partly applied load would
  // change the next save.
  fillMachine(0x50);
  const std::vector<uint8_t> before = saved();
  for (const Damage& damage : damages) {
    std::vector<uint8_t> bytes = other;
    damage.apply(bytes);
    mapperLoads = 0;
    EXPECT_EQ(load(bytes), damage.code) << damage.name;
    EXPECT_EQ(saved(), before) << damage.name;
    // A save can't show that the mapper was given a block, because the fake one saves from another
    // buffer. The count does: the block must not be handed over before the whole file has passed
    // its checks.
    EXPECT_EQ(mapperLoads, 0) << damage.name;
  }
  // The undamaged state loads, so the refusals above came from the damage and not from the state
  // itself.
  EXPECT_EQ(load(other), 0);
  expectLoaded(other);
}

TEST_F(StateTest, FlippedBitsAnywhereAreCaught) {
  useFakeMapper(true, true);
  fillMachine(0x33);
  const std::vector<uint8_t> good = saved();
  constexpr size_t flagsAt = wramAt + 8192, apuAt = flagsAt + 1 + 1024 + 1024 + 8192;
  const size_t mapperAt = good.size() - checksumBytes - 128;
  // The offsets assume that all the optional sections are present. CHR RAM starts 2049 bytes after
  // the flags byte, one for the byte itself and 2048 for the two name tables.
  const struct {
    const char* section;
    size_t at;
    uint8_t bit;
  } flips[] = {
      {"ram", ramAt + 700, 0x10},        {"cpu registers", cpuAt + 1, 0x01},
      {"ppu registers", ppuAt, 0x04},    {"sprite ram", spriteAt + 9, 0x80},
      {"palette", paletteAt + 3, 0x02},  {"pad port", padAt, 0x01},
      {"work ram", wramAt + 4000, 0x40}, {"memory flags", flagsAt, 0x10},
      {"name table", flagsAt + 1, 0x08}, {"chr ram", flagsAt + 2049 + 5000, 0x20},
      {"apu text", apuAt + 2, 0x01},     {"mapper block", mapperAt + 64, 0x04},
  };
  fillMachine(0x60);
  const std::vector<uint8_t> before = saved();
  for (const auto& flip : flips) {
    std::vector<uint8_t> bytes = good;
    bytes[flip.at] ^= flip.bit;
    // The code is left open, since a flipped bit may already fail in its own section. Others, such
    // as the cycle bit in the memory flags, still give a well-formed state, and the checksum has
    // to catch them.
    EXPECT_NE(load(bytes), 0) << flip.section;
    EXPECT_EQ(saved(), before) << flip.section;
  }
}

TEST_F(StateTest, StatesWithoutAChecksumStillLoad) {
  useFakeMapper(true, true);
  fillMachine(0x44);
  const std::vector<uint8_t> state = saved();
  fillMachine(0x70);
  ASSERT_EQ(load(withoutChecksum(state)), 0);
  // Takes the state with its checksum, though it was loaded without, because the helper counts its
  // offsets from the end of a complete state.
  expectLoaded(state);
  EXPECT_EQ(mapperLoads, 1);
}

TEST_F(StateTest, AFullDiskIsAWriteErrorOfTheFile) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  // Writes to this device fail for lack of space. Stdio may hold the bytes back in its buffer, so
  // the error can appear as late as the flush, and it must still be reported.
  EXPECT_EQ(writeState(full), 90);
  std::fclose(full);
}

TEST_F(StateTest, HostileValuesStayInRange) {
  useNoMapper();
  std::vector<uint8_t> bytes = withoutChecksum(saved());
  // Sets all bits of the ten PPU bytes. The checks below show the parts that are kept: 15 bits of
  // each address, one bit of toggle and three of fineX.
  for (size_t i = ppuAt; i < spriteAt; ++i) bytes[i] = 0xFF;
  bytes[padAt] = bytes[padAt + 1] = bytes[padAt + 2] = bytes[padAt + 3] = 0xFF;
  bytes[wramAt] = 0xF0;  // the highest cycle bits, no memory flags
  EXPECT_EQ(load(bytes), 0);
  EXPECT_EQ(ppu.tempAddress, 0x7FFF);
  EXPECT_EQ(ppu.vramAddress, 0x7FFF);
  EXPECT_EQ(ppu.writeToggle, 1);
  EXPECT_EQ(ppu.fineX, 7);
  EXPECT_EQ(machine.padStrobeStep, 1);
  EXPECT_EQ(machine.padReadCount[0], 0x7F);
  EXPECT_EQ(machine.padReadCount[1], 0x7F);
  EXPECT_EQ(machine.cycleCount, 15u);
  // Promised sections that never come.
  bytes[wramAt] = 0xFF;
  // The flags now promise both name tables and CHR RAM, but the file ends right behind them. Name
  // table 0 is the first section missed, hence 53.
  bytes.resize(wramAt + 1);
  EXPECT_EQ(load(bytes), 53);
}

// ---------------------------------------------------------------- APU text

// The lines of the APU text of a state without a mapper block.
std::vector<std::vector<std::string>> apuLines(const std::vector<uint8_t>& bytes) {
  size_t n = bytes[wramLengthAt] | bytes[wramLengthAt + 1] << 8;
  size_t at = wramAt + n;
  uint8_t flags = bytes[at++];
  // Each flag that is set moves the start of the text on by the size of its section.
  at += (flags & 1 ? 1024 : 0) + (flags & 2 ? 1024 : 0) + (flags & 4 ? 8192 : 0);
  std::vector<std::vector<std::string>> lines(1);
  std::string value;
  for (; at < bytes.size(); ++at) {
    char c = static_cast<char>(bytes[at]);
    if (c == ' ') {
      // A value is taken when its space arrives, so the last value of a line needs a space too.
      // Code that builds such text has to write one after each value.
      lines.back().push_back(value);
      value.clear();
    } else if (c == '\n') {
      lines.emplace_back();
    } else {
      value += c;
    }
  }
  // Each newline opens another line, so the last entry is the one begun after the final newline
  // and is no line of the text.
  lines.pop_back();
  return lines;
}

TEST_F(StateTest, ApuTextHasItsGroupsAndNegateIsMinusOne) {
  useNoMapper();
  apuWriteRegister(0, 0x4015, 0x0F);
  // 0xAB is the enable bit, period 2, the negate bit 0x08 and shift 3. Without 0x08 it is 0xA3, so
  // the two pulses differ in the sign alone.
  apuWriteRegister(0, 0x4001, 0xAB);  // pulse 1: sweep on, negate
  apuWriteRegister(0, 0x4005, 0xA3);  // pulse 2: sweep on, no negate
  std::vector<std::vector<std::string>> lines = apuLines(saved());
  ASSERT_EQ(lines.size(), 15u);
  // The eighth line holds no values at all but still counts as a line.
  const size_t counts[15] = {5, 5, 7, 8, 5, 7, 8, 0, 5, 5, 5, 7, 2, 5, 12};
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(lines[i].size(), counts[i]) << "line " << i + 1;
  EXPECT_EQ(lines[3][6], "-1");
  EXPECT_EQ(lines[3][5], "3");  // sweep shift
  EXPECT_EQ(lines[6][6], "0");
  EXPECT_EQ(lines[1][0], "1");   // pulse 1 enabled
  EXPECT_EQ(lines[13][0], "0");  // DMC not enabled
}

TEST_F(StateTest, ApuTextRoundTrips) {
  useNoMapper();
  apuWriteRegister(0, 0x4015, 0x1F);
  apuWriteRegister(0, 0x4000, 0xBF);
  apuWriteRegister(0, 0x4001, 0xAB);
  apuWriteRegister(0, 0x4002, 0x80);
  apuWriteRegister(0, 0x4003, 0x02);
  apuWriteRegister(0, 0x4008, 0xC0);
  apuWriteRegister(0, 0x400B, 0x01);
  apuWriteRegister(0, 0x400C, 0x3A);
  apuWriteRegister(0, 0x400E, 0x85);
  apuWriteRegister(0, 0x400F, 0x08);
  apuWriteRegister(0, 0x4017, 0x00);
  // Running the APU moves its counters away from where the writes left them, so the text has to
  // carry a state in the middle of things.
  apuRunUntil(5000);
  apuEndFrame(5000);
  sampleBufferEndFrame(5000);
  std::vector<uint8_t> bytes = saved();
  apuReset(false, 0);
  // Makes sure that the reset changed something. Otherwise the comparison after the load would
  // pass even if the load did nothing.
  ASSERT_NE(saved(), bytes);
  ASSERT_EQ(load(bytes), 0);
  EXPECT_EQ(saved(), bytes);
}

TEST_F(StateTest, ApuTextThatDoesNotParseGivesTheApuMessage) {
  useNoMapper();
  apuWriteRegister(0, 0x4015, 0x0F);
  apuWriteRegister(0, 0x4001, 0xAB);
  std::vector<uint8_t> good = saved();
  // Holds while work RAM, name tables and CHR RAM are empty, since the text then follows the fixed
  // sections directly.
  const size_t apuAt = fixedBytes;
  // Nothing at all, a word, too few values, a number too large for an integer, digits without an
  // end, signs without digits, and a hexadecimal number.
  const std::string texts[] = {
      "",
      "garbage",
      "1 2 3",
      "99999999999999999999999999999 0 3 0 0\n",
      std::string(1000, '7'),
      "- - - -",
      "0x10 0 3 0 0\n",
  };
  for (const std::string& text : texts) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + apuAt);
    bytes.insert(bytes.end(), text.begin(), text.end());
    apuWriteRegister(0, 0x4015, 0x0F);
    apuWriteRegister(0, 0x4002, 0x42);
    // Taken after the register writes, so that a text which was partly applied before it failed
    // shows as a difference.
    const std::vector<uint8_t> before = saved();
    EXPECT_EQ(load(bytes), 60) << text.substr(0, 40);
    EXPECT_EQ(saved(), before) << "the APU is left as it was";
  }
  // A value out of its range, in an otherwise good text: the noise's feedback shift.
  std::vector<std::vector<std::string>> lines = apuLines(good);
  lines[12][1] = "7";
  std::vector<uint8_t> bytes(good.begin(), good.begin() + apuAt);
  for (const auto& line : lines) {
    for (const std::string& value : line)
      bytes.insert(bytes.end(), value.begin(), value.end()), bytes.push_back(' ');
    bytes.push_back('\n');
  }
  EXPECT_EQ(load(bytes), 60);
  // The same rebuilt text with 13 loads, so the refusal above was for the value 7 and not for the
  // way the text was put together.
  lines[12][1] = "13";
  bytes.assign(good.begin(), good.begin() + apuAt);
  for (const auto& line : lines) {
    for (const std::string& value : line)
      bytes.insert(bytes.end(), value.begin(), value.end()), bytes.push_back(' ');
    bytes.push_back('\n');
  }
  EXPECT_EQ(load(bytes), 0);
}

// ---------------------------------------------------------------- messages

TEST_F(StateTest, EveryCodeHasItsMessage) {
  const std::pair<int, const char*> table[] = {
      {10, "Error ram (QuickState)"},
      {11, "Error cpu regs (QuickState)"},
      {20, "Error ppu regs (QuickState)"},
      {21, "Error sprram (QuickState)"},
      {22, "Error palette (QuickState)"},
      {40, "Error input regs (QuickState)"},
      {50, "Error wram size (QuickState)"},
      {51, "Error wram (QuickState)"},
      {52, "Error nametable flags (QuickState)"},
      {53, "Error nametable 0 (QuickState)"},
      {54, "Error nametable 1 (QuickState)"},
      {55, "Error chrram (QuickState)"},
      {60, "Error apu (QuickState)"},
      {70, "Error mapper (QuickState)"},
      {71, "Error 71 flags (QuickState)"},
      {72, "Error 72 0 (QuickState)"},
      {80, "Error checksum (QuickState)"},
      {90, "Couldn't write state file"},
      {1, "unknown return error from QuickState"},
      {56, "unknown return error from QuickState"},
      {-10, "unknown return error from QuickState"},
  };
  // Zero is success and shows no box. The last three codes in the table belong to no section and
  // get the general text.
  reportStateError(0);
  EXPECT_TRUE(host.boxes().empty());
  for (const auto& [code, text] : table) {
    host.clearBoxes();
    reportStateError(code);
    // Stops here if there is no box, as the next lines read the first one.
    ASSERT_EQ(host.boxes().size(), 1u) << code;
    EXPECT_EQ(host.boxes()[0].text, text);
    EXPECT_EQ(host.boxes()[0].caption, "Orvandine");
  }
}

// ---------------------------------------------------------------- the commands

class StateCommandTest : public StateTest {
 protected:
  // Sets the two things the commands ask for, the loaded flag and a path, without loading any
  // image. The path gives the state file its name.
  void pretendImage(const std::string& name = "Game (U).nes") {
    machine.imageLoaded = true;
    setImagePath(folder + "/roms/" + name);
  }
  std::string slotFile(int slot, const std::string& stem = "Game (U)") const {
    return folder + "/states/" + stem + ".ss" + std::to_string(slot) + ".orv";
  }
  // Counts all entries, so a temporary file left behind shows as well. The folder must exist, or
  // the iterator throws.
  size_t filesIn(const std::string& dir) const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++count;
    return count;
  }
};

TEST_F(StateCommandTest, NothingToSaveOrLoadWithoutAnImage) {
  saveState();
  loadState();
  machine.imageLoaded = true;
  // The image now counts as loaded but has no path, which leads to the second pair of messages.
  imagePath[0] = '\0';
  saveState();
  loadState();
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                            "No image loaded (Save State Error)",
                            "No image loaded (load State Error)",
                            "No filename (Save State Error)",
                            "No filename (load State Error)",
                        }));
  EXPECT_FALSE(fs::exists(folder + "/states"));
}

TEST_F(StateCommandTest, MissingStateFileLoadsSilently) {
  useNoMapper();
  pretendImage();
  ram()[5] = 0x99;
  // A slot that was never saved is told apart from a failed load, so that the caller can treat it
  // as an ordinary case.
  EXPECT_EQ(loadState(), StateLoad::missing);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(ram()[5], 0x99);
}

TEST_F(StateCommandTest, StateFileThatIsNotARegularFileSaysWhy) {
  useNoMapper();
  pretendImage();
  fs::create_directories(folder + "/states");
  fs::create_directory(slotFile(1));
  // Opening a pipe to read normally waits for a writer, and none comes here. The load has to find
  // out what the file is without getting stuck on it.
  const Fifo pipe(slotFile(2));
  ASSERT_TRUE(pipe.made());
  const struct {
    int slot;
    const char* problem;
  } cases[] = {{1, "it is a folder, not a file"}, {2, "it is a pipe (FIFO), not a regular file"}};
  for (const auto& c : cases) {
    host.clearBoxes();
    ram()[5] = 0x99;
    selectSaveSlot(c.slot);
    EXPECT_EQ(loadState(), StateLoad::failed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Couldn't open state file \"" +
                                                   slotFile(c.slot) + "\": " + c.problem});
    EXPECT_EQ(ram()[5], 0x99);
  }
}

TEST_F(StateCommandTest, SavingAndLoadingTellTheUserOverThePicture) {
  useNoMapper();
  pretendImage();
  // As the user does it: the F5 and F7 commands.
  selectSaveSlot(6);
  runCommand(cmdLoadState);
  selectSaveSlot(3);
  runCommand(cmdSaveState);
  runCommand(cmdLoadState);
  EXPECT_EQ(host.notices(),
            (std::vector<std::string>{"No state in slot 6", "State 3 saved", "State 3 loaded"}));
  EXPECT_TRUE(host.boxes().empty());

  // A state that fails to load is told by its box alone.
  host.clearNotices();
  // Three bytes end within the internal RAM section, so the load fails in its first section.
  writeFileBytes(slotFile(3), {1, 2, 3});
  runCommand(cmdLoadState);
  EXPECT_TRUE(host.notices().empty());
  EXPECT_EQ(host.boxes().size(), 1u);
}

TEST_F(StateCommandTest, SlotsAreFilesOfTheirOwn) {
  useNoMapper();
  pretendImage();
  ram()[0] = 0xA0;
  selectSaveSlot(0);
  saveState();
  ram()[0] = 0xA9;
  selectSaveSlot(9);
  saveState();
  EXPECT_TRUE(host.boxes().empty());
  ASSERT_TRUE(fs::exists(slotFile(0)));
  ASSERT_TRUE(fs::exists(slotFile(9)));
  EXPECT_EQ(filesIn(folder + "/states"), 2u);

  selectSaveSlot(0);
  loadState();
  EXPECT_EQ(ram()[0], 0xA0);
  selectSaveSlot(9);
  loadState();
  EXPECT_EQ(ram()[0], 0xA9);
  EXPECT_TRUE(host.boxes().empty());

  // The same file name in another folder shares the files.
  ram()[0] = 0;
  // The state's name comes from the image's file name and not from its folder. Slot 9 is still
  // selected, so its 0xA9 comes back.
  setImagePath(folder + "/elsewhere/Game (U).nes");
  loadState();
  EXPECT_EQ(ram()[0], 0xA9);
}

// The file size limit refuses bytes as a full disk does, in whichever section it strikes.
TEST_F(StateCommandTest, FullDiskKeepsThePreviousStateAndNamesTheFile) {
  useFakeMapper(true, true);
  pretendImage();
  // One byte in each memory brings in the optional sections, so that the limits below can strike
  // in each of them.
  wram()[1] = 1;
  nameTables()[0] = nameTables()[1024] = 1;
  chrRam()[0] = 1;
  ram()[0] = 0x5A;
  ASSERT_TRUE(saveState());
  ASSERT_TRUE(host.boxes().empty());
  const std::vector<uint8_t> previous = readFileBytes(slotFile(0));
  constexpr size_t flagsAt = wramAt + 8192, nt0At = flagsAt + 1, nt1At = nt0At + 1024,
                   chrAt = nt1At + 1024;
  // The limits run from the very first byte, through the sections, to one byte short of the
  // complete file.
  const size_t limits[] = {0,
                           cpuAt - 1,
                           cpuAt,
                           ppuAt + 3,
                           spriteAt + 200,
                           paletteAt,
                           padAt + 1,
                           wramLengthAt,
                           wramAt + 4000,
                           flagsAt,
                           nt0At + 1,
                           nt1At + 1023,
                           chrAt + 8000,
                           chrAt + 8192 + 20,
                           previous.size() - checksumBytes - 1,
                           previous.size() - 1};
  // A write beyond the limit fails with EFBIG, so the message must end in the system's text for
  // that error.
  const std::string message =
      "Couldn't write state file \"" + slotFile(0) + "\": " + std::strerror(EFBIG);
  ram()[0] = 0x00;  // differs from the saved state
  for (size_t limit : limits) {
    host.clearBoxes();
    {
      // The inner block ends the limit's life before the checks that follow.
      FileSizeLimit sizeLimit(limit);
      EXPECT_FALSE(saveState()) << "limit " << limit;
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{message}) << "limit " << limit;
    // The old file must still be whole, so a save can't write into it directly and find out too
    // late that the bytes don't fit.
    EXPECT_EQ(readFileBytes(slotFile(0)), previous) << "limit " << limit;
    EXPECT_EQ(filesIn(folder + "/states"), 1u) << "no temporary file is left behind";
  }
}

TEST_F(StateCommandTest, RefusedWorkRamKeepsThePreviousState) {
  useNoMapper();
  pretendImage();
  saveState();
  const std::vector<uint8_t> previous = readFileBytes(slotFile(0));
  imageInfo.sramSize = 65536;
  wram()[65535] = 1;
  saveState();
  // The refusal comes from the state itself and not from the disk, so the box shows the message of
  // code 50 without a file name.
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error wram size (QuickState)"});
  EXPECT_EQ(readFileBytes(slotFile(0)), previous);
}

TEST_F(StateCommandTest, UnwritableStatesFolder) {
  pretendImage();
  writeFile("states", {1});  // a file where the folder belongs
  saveState();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Couldn't create/open state file \"" +
                                                 slotFile(0) + "\": there is no such file"});
}

TEST_F(StateCommandTest, ReadOnlyStateIsKeptAndALinkIsWrittenThrough) {
  useNoMapper();
  pretendImage();
  ram()[0] = 0x11;
  ASSERT_TRUE(saveState());
  const std::vector<uint8_t> kept = readFileBytes(slotFile(0));
  // Replacing a file by renaming needs the right to write to the folder, not to the file. So the
  // save has to look at the file's own permission to respect it.
  fs::permissions(slotFile(0), fs::perms::owner_read);
  ram()[0] = 0x22;
  EXPECT_FALSE(saveState());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Couldn't create/open state file \"" +
                                                 slotFile(0) + "\": it is read-only"});
  EXPECT_EQ(readFileBytes(slotFile(0)), kept);

  fs::create_directories(folder + "/shelf");
  // The link points to a file that does not exist yet, and the save has to create it at the far
  // end.
  fs::create_symlink(folder + "/shelf/kept.orv", slotFile(1));
  selectSaveSlot(1);
  host.clearBoxes();
  EXPECT_TRUE(saveState());
  EXPECT_TRUE(host.boxes().empty());
  // Had the save put a new file in the link's place, this would be a regular file and the shelf
  // would stay empty.
  EXPECT_TRUE(fs::is_symlink(slotFile(1)));
  ram()[0] = 0;
  EXPECT_EQ(loadState(), StateLoad::loaded);
  EXPECT_EQ(ram()[0], 0x22);
  EXPECT_EQ(readFileBytes(folder + "/shelf/kept.orv"), readFileBytes(slotFile(1)));
}

TEST_F(StateCommandTest, ShortStateFileShowsItsMessageAndKeepsRunning) {
  useNoMapper();
  pretendImage();
  saveState();
  std::vector<uint8_t> bytes = readFileBytes(slotFile(0));
  // Ends two bytes into the PPU registers, after complete RAM and CPU sections, which gives code
  // 20 and its message.
  bytes.resize(ppuAt + 2);
  writeFile("states/Game (U).ss0.orv", bytes);
  machine.running = true;
  loadState();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error ppu regs (QuickState)"});
  EXPECT_TRUE(machine.running);
}

// ---------------------------------------------------------------- continuing a run

uint32_t crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    // Works bit by bit from the low end. The term 0 - (crc & 1) is all ones when the lowest bit is
    // set and zero otherwise, so the polynomial is mixed in just for set bits. An empty input
    // gives 0.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// What one call of play() yields: a checksum of the picture and the APU text for each frame, and
// the samples of the whole run in one row.
struct Recording {
  std::vector<uint32_t> frames;
  std::vector<std::string> apu;
  std::vector<int16_t> samples;
};

std::string apuText() {
  std::FILE* file = std::tmpfile();
  // The same text that a state holds, taken alone so that the APU can be compared frame by frame.
  writeApuText(file);
  std::vector<uint8_t> bytes = fileBytes(file);
  std::fclose(file);
  return std::string(bytes.begin(), bytes.end());
}

// The picture and the APU continue exactly. The sample stream cannot: the
// synthesis buffer (its sub-sample position, integrator and the tails of the
// last steps) is not part of a state, so after a short settling the samples
// carry the same sound on a slightly shifted sample grid. Loudness and the
// amount of movement per frame show a wrong volume or pitch of any channel.
// The shifted grid may also give the run one sample more or less.
void expectSameRun(const Recording& resumed, const Recording& straight) {
  EXPECT_EQ(resumed.frames, straight.frames);
  EXPECT_EQ(resumed.apu, straight.apu);
  // Both sizes are cast to a signed type first, as an unsigned difference would wrap when the
  // resumed run is the shorter one.
  ASSERT_LE(std::abs(static_cast<long>(resumed.samples.size()) -
                     static_cast<long>(straight.samples.size())),
            1);
  const size_t frames = straight.frames.size();
  // Uses the shorter run, so that the indexes below stay inside both. There must be at least one
  // frame, or this divides by zero.
  const size_t perFrame = std::min(straight.samples.size(), resumed.samples.size()) / frames;
  // The first four frames are left out as the time in which the synthesis buffer settles.
  for (size_t f = 4; f < frames; ++f) {
    double power[2] = {}, movement[2] = {};
    // Starts at the second sample of the frame because movement looks back by one.
    for (size_t i = f * perFrame + 1; i < (f + 1) * perFrame; ++i) {
      int k = 0;
      // Index 0 collects the straight run and index 1 the resumed one, in the order of this list.
      for (const std::vector<int16_t>* samples : {&straight.samples, &resumed.samples}) {
        power[k] += double((*samples)[i]) * (*samples)[i];
        movement[k] += std::abs((*samples)[i] - (*samples)[i - 1]);
        ++k;
      }
    }
    // The root of the power ratio compares loudness and may be off by 2 percent, movement by 5.
    // Each compared frame of the straight run must contain sound that moves, as a zero below the
    // line makes the check fail.
    EXPECT_NEAR(std::sqrt(power[1] / power[0]), 1.0, 0.02) << "frame " << f;
    EXPECT_NEAR(movement[1] / movement[0], 1.0, 0.05) << "frame " << f;
  }
}

class StateRunTest : public StateCommandTest {
 protected:
  // Runs `count` frames as the Run command does, holding pad keys that change
  // at fixed frames of the run, and records every picture and sample.
  Recording play(int count) {
    Recording recording;
    // The host keeps the samples of earlier runs too, so this run's part starts at the present
    // end.
    const size_t firstSample = host.writtenSamples().size();
    int frame = 0;
    host.clearKeys();
    // Each call counts as one frame. Keys change by that count and not by time, so two runs of the
    // same length get the same input at the same frames. The last call ends the run by clearing
    // the running flag.
    host.setPumpHandler([&] {
      recording.frames.push_back(crc32(host.framePixels()));
      recording.apu.push_back(apuText());
      ++frame;
      if (frame == 4) host.setKey(205, true);  // Right
      if (frame == 9) host.setKey(208, true);  // Down
      if (frame == 14) host.clearKeys();
      if (frame == 15) host.setKey(52, true);  // pad 2's B
      if (frame >= count) machine.running = false;
    });
    machine.running = true;
    runFrames();
    // The handler refers to local variables of this function, so it has to be removed before they
    // go out of scope.
    host.setPumpHandler(nullptr);
    host.clearKeys();
    const std::vector<int16_t>& samples = host.writtenSamples();
    recording.samples.assign(samples.begin() + static_cast<std::ptrdiff_t>(firstSample),
                             samples.end());
    return recording;
  }
};

TEST_F(StateRunTest, LoadedStateContinuesAsTheRunThatNeverStopped) {
  for (uint8_t system : {tvNtsc, tvPal}) {
    SCOPED_TRACE(system == tvPal ? "PAL" : "NTSC");
    // Replaces the TV system bits and keeps the other status flags. The system is switched before
    // the image is loaded, so the whole run uses it.
    machine.statusFlags = static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | system);
    switchMode(system);
    ASSERT_EQ(loadImageFile("Busy Machine.nes", readFileBytes(testRom("busy_machine.nes"))), 0);
    play(47);
    saveState();
    // The streamed part is evaluated only when the check fails, and then there is a box, so
    // front() has something to return.
    ASSERT_TRUE(host.boxes().empty()) << boxTexts().front();
    // Goes straight on after the save without a load, and so serves as the measure for both
    // resumed runs.
    Recording straight = play(30);

    loadState();
    ASSERT_TRUE(host.boxes().empty()) << boxTexts().front();
    Recording resumed = play(30);
    EXPECT_EQ(resumed.frames, straight.frames);
    expectSameRun(resumed, straight);
    // Also after the image was loaded anew and ran elsewhere.
    ASSERT_EQ(loadImage(), 0);
    // Moves the machine away from its freshly loaded state, so that the load has leftovers of
    // another run to replace.
    play(5);
    loadState();
    ASSERT_TRUE(host.boxes().empty()) << boxTexts().front();
    Recording reloaded = play(30);
    EXPECT_EQ(reloaded.frames, straight.frames);
    expectSameRun(reloaded, straight);

    // The run is not a still picture in silence.
    std::vector<uint32_t> distinct = straight.frames;
    // Sorting comes first because unique only drops equal neighbours.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 20u);
    // More than 600 samples per frame for the 30 frames, so the sound comparison had enough to
    // work on.
    ASSERT_GT(straight.samples.size(), 30u * 600);
    int16_t low = *std::min_element(straight.samples.begin(), straight.samples.end());
    int16_t high = *std::max_element(straight.samples.begin(), straight.samples.end());
    EXPECT_GT(high - low, 1000);
    host.clearBoxes();
  }
}

TEST_F(StateRunTest, FailedLoadLeavesAMachineThatRuns) {
  ASSERT_EQ(loadImageFile("Busy Machine.nes", readFileBytes(testRom("busy_machine.nes"))), 0);
  play(20);
  saveState();
  std::vector<uint8_t> good = readFileBytes(slotFile(0, "Busy Machine"));
  const struct {
    // The first cut lies 40 bytes into the APU text. It counts on the image using work RAM, both
    // name tables and CHR RAM, since without one of them the text would start earlier.
    size_t length;
    const char* message;
  } cuts[] = {
      {fixedBytes + 8192 + 1024 + 1024 + 8192 + 40, "Error apu (QuickState)"},
      {cpuAt + 3, "Error cpu regs (QuickState)"},
      {wramAt + 100, "Error wram (QuickState)"},
  };
  for (const auto& cut : cuts) {
    std::vector<uint8_t> bytes(good.begin(),
                               good.begin() + static_cast<std::ptrdiff_t>(cut.length));
    writeFile("states/Busy Machine.ss0.orv", bytes);
    host.clearBoxes();
    loadState();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{cut.message});
    host.clearBoxes();
    Recording after = play(10);
    // All ten frames must come, so the machine the failed load left behind can still run.
    EXPECT_EQ(after.frames.size(), 10u) << cut.length;
    EXPECT_TRUE(host.boxes().empty()) << cut.length;
    // The value -1 means that the processor met no bad opcode, so it is still running through
    // proper code.
    EXPECT_EQ(machine.badOpcodeAddress, -1) << cut.length;
  }
}

}  // namespace
