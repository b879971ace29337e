// Opening blocks: their names, their descriptors, and every way a name or a
// descriptor can be wrong, in the library and in the program's own exit.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "suite/block_name.h"
#include "suite/described_block.h"
#include "tests/suite/suite_fixture.h"
#include "tests/support/fifo.h"

namespace {

TEST(BlockNameTest, ReadsTheNamesTheEmulatorGives) {
  for (auto [handle, index] : {std::pair<WindowHandle, int>{0x1F2, 4}, {0xFFFFFFFF, 255}, {0, 0}}) {
    char emulatorName[192];
    formatBlockName(emulatorName, handle, index);
    EXPECT_EQ(blockName(handle, index), emulatorName);
    auto address = parseBlockName(emulatorName);
    ASSERT_TRUE(address) << emulatorName;
    EXPECT_EQ(address->emulator, handle);
    EXPECT_EQ(address->index, index);
  }
}

TEST(BlockNameTest, RefusesEverythingElse) {
  for (const char* name :
       {"", "quillmerehold ", "quillmerehold 000001F2", "quillmerehold 000001F2040",
        "quillmerehold 000001f204", "Quillmerehold 000001F204", "quillmerehold  00001F204",
        "quillmerehold 000001F2G4", "quillmerehold+000001F204", "quillmerehold 0000/../04",
        "quillmerehold -00001F204"})
    EXPECT_FALSE(parseBlockName(name)) << name;
}

class DescribedBlockTest : public SuiteTest {};

TEST_F(DescribedBlockTest, ReadsTheMachineBlocks) {
  std::string error;
  auto ram = DescribedBlock::open(name(blockRam), error);
  ASSERT_TRUE(ram) << error;
  EXPECT_EQ(ram->descriptor().kind, BlockKind::rawData);
  EXPECT_EQ(ram->descriptor().name, "2k ram");
  EXPECT_EQ(ram->descriptor().declaredSize, 2048u);
  EXPECT_EQ(ram->address().emulator, emulator());
  EXPECT_EQ(ram->address().index, 0);

  auto chrram = DescribedBlock::open(name(blockChrRam), error);
  ASSERT_TRUE(chrram) << error;
  const BlockDescriptor& tiles = chrram->descriptor();
  EXPECT_EQ(tiles.kind, BlockKind::nesTile);
  EXPECT_EQ(tiles.name, "chrram");
  EXPECT_EQ(tiles.declaredSize, 16384u);
  EXPECT_EQ(tiles.tileCount, 0);
  EXPECT_EQ(tiles.tileDataStart(), 155u) << "offset 5 counts from byte 150";
  EXPECT_FALSE(tiles.hasPalette());
}

TEST_F(DescribedBlockTest, DataIsTheMachinesMemoryBothWays) {
  std::string error;
  auto ram = DescribedBlock::open(name(blockRam), error);
  ASSERT_TRUE(ram) << error;
  memoryAreas.internalRam[0x7FF] = 0x5C;
  uint8_t read[2] = {1, 1};
  EXPECT_EQ(ram->readData(0x7FE, read), 2u);
  EXPECT_EQ(read[1], 0x5C);
  EXPECT_EQ(ram->readData(0x7FF, read), 1u) << "the declared size ends the data";
  EXPECT_EQ(ram->readData(0x800, read), 0u);

  ASSERT_TRUE(ram->writeData(0x10, 0xA7, error)) << error;
  EXPECT_EQ(memoryAreas.internalRam[0x10], 0xA7);
  EXPECT_FALSE(ram->writeData(0x800, 1, error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  EXPECT_EQ(memoryBlocks[blockRam].start[152 + 0x800], 0) << "nothing past the declared data";
}

TEST_F(DescribedBlockTest, TilesAndPaletteComeFromWhereTheDescriptorPoints) {
  // As the Tile Launch window leaves the CHR-RAM block: 64 tiles from CHR byte
  // 1024, with the palette behind the data area.
  uint8_t* field = memoryAreas.chrRamTileField;
  field[0] = 64;
  field[2] = 5;  // 5 + 1024 = 0x405
  field[3] = 4;
  field[6] = 2;
  memoryAreas.chrRam[1024] = 0x81;
  memoryAreas.chrRam[1024 + 64 * 16] = 0x99;  // the first byte past the tiles
  for (int i = 0; i < 32; ++i) memoryAreas.chrRam[16384 + i] = static_cast<uint8_t>(0x20 + i);

  std::string error;
  auto chrram = DescribedBlock::open(name(blockChrRam), error);
  ASSERT_TRUE(chrram) << error;
  EXPECT_EQ(chrram->descriptor().tileCount, 64);
  EXPECT_EQ(chrram->descriptor().tileDataStart(), 155u + 1024u);
  std::vector<uint8_t> tiles(65 * 16, 0xEE);
  chrram->readTiles(0, 65, tiles);
  EXPECT_EQ(tiles[0], 0x81);
  EXPECT_EQ(tiles[64 * 16], 0) << "past the tile count reads as zero";
  auto palette = chrram->readPalette();
  ASSERT_TRUE(palette);
  EXPECT_EQ((*palette)[0], 0x20);
  EXPECT_EQ((*palette)[31], 0x3F);
}

// Every hostile block: what is in it, and what the message must mention.
struct HostileBlock {
  const char* what;
  std::string name;  // empty: the test's own block name
  std::vector<uint8_t> bytes;
  const char* message;
};

std::vector<HostileBlock> hostileBlocks(const std::string& blockName) {
  const std::string missing = blockName.substr(0, 22) + "FE";
  std::vector<HostileBlock> cases = {
      {"no such block", missing, {}, "there is no shared block"},
      {"malformed name", "quillmerehold 12", {}, "is not a block name"},
      {"lower-case name", "quillmerehold 00abcdef00", {}, "is not a block name"},
      {"shorter than a descriptor", "", std::vector<uint8_t>(100, 1), "too short"},
      {"not a descriptor", "", rawDataBlock("x", 64, 64), "does not start with a block descriptor"},
      {"unknown kind", "", rawDataBlock("x", 64, 64), "unknown kind"},
      {"declared size beyond the block", "", rawDataBlock("big", 64, 65 + 104),
       "the declared data (169 bytes at byte 152) reaches past the end of the block (320 bytes)"},
      {"declared size wrapping around", "", rawDataBlock("big", 64, 0xFFFFFFF0), "declared data"},
      {"tile block cut short", "", nesTileBlock("t", 64, 16), "too short"},
      {"tile data outside", "", nesTileBlock("t", 64, 64), "the tile data (1 tiles at byte"},
      {"too many tiles", "", nesTileBlock("t", 64, 64), "the tile data (65535 tiles"},
      {"palette outside", "", nesTileBlock("t", 64, 64 + 101 - 16), "the palette"},
  };
  cases[4].bytes[0] = 0;
  std::memcpy(&cases[5].bytes[1], "raw dat\0", 9);
  cases[8].bytes.resize(153);
  putLittle(cases[9].bytes, 144, 1, 2);
  putLittle(cases[9].bytes, 146, 0xFFFFFFF8, 4);
  putLittle(cases[10].bytes, 144, 0xFFFF, 2);
  cases[11].bytes[150] = 2;
  return cases;
}

TEST_F(DescribedBlockTest, HostileBlocksAreRefusedWithAClearMessage) {
  // A block of the test's own under an index the machine does not use.
  const std::string own = blockName(emulator(), 0x7E);
  for (const HostileBlock& hostile : hostileBlocks(own)) {
    SCOPED_TRACE(hostile.what);
    const std::string blockName = hostile.name.empty() ? own : hostile.name;
    std::unique_ptr<RawBlock> block;
    if (!hostile.bytes.empty()) block = std::make_unique<RawBlock>(blockName, hostile.bytes);

    std::string error;
    EXPECT_FALSE(DescribedBlock::open(blockName, error));
    EXPECT_NE(error.find(hostile.message), std::string::npos) << error;

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--dump", blockName},
          std::vector<std::string>{"--poke", blockName, "0", "1"}}) {
      ProgramResult result = runSuite(arguments);
      EXPECT_EQ(result.status, 1) << arguments[0] << " ends normally and reports failure";
      EXPECT_NE(result.err.find(hostile.message), std::string::npos) << result.err;
      EXPECT_EQ(result.out, "");
    }
    if (block) {
      EXPECT_EQ(std::memcmp(block->bytes(), hostile.bytes.data(), hostile.bytes.size()), 0)
          << "poke wrote nothing";
    }
  }
}

TEST_F(DescribedBlockTest, BlocksOfOtherUsersOrOpenToThemAreRefused) {
  const std::string ram = name(blockRam);
  int fd = shm_open(("/" + ram).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  const struct {
    const char* what;
    mode_t mode;
    uid_t owner;
    const char* message;
  } cases[] = {
      {"open to everyone", 0666, getuid(), "is open to other users"},
      {"readable by the group", 0640, getuid(), "is open to other users"},
      {"another user's", 0600, 65534, "does not belong to you"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != getuid() && geteuid() != 0) continue;  // only the superuser can give it away
    ASSERT_EQ(fchmod(fd, c.mode), 0);
    ASSERT_EQ(fchown(fd, c.owner, static_cast<gid_t>(-1)), 0);
    std::string error;
    EXPECT_FALSE(DescribedBlock::open(ram, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    ProgramResult result = runSuite({"--poke", ram, "0", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    ASSERT_EQ(fchown(fd, getuid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(fchmod(fd, 0600), 0);
  }
  close(fd);
  std::string error;
  EXPECT_TRUE(DescribedBlock::open(ram, error)) << error;
}

// A pipe another user planted under a block's name is refused at once.
TEST_F(DescribedBlockTest, APipeUnderABlocksNameIsRefusedWithoutWaiting) {
  const std::string planted = "quillmerehold 0BADF1F000";
  const Fifo pipe("/dev/shm/" + planted);
  ASSERT_TRUE(pipe.made());
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(DescribedBlock::open(planted, error));
  EXPECT_NE(error.find("is no memory block: it is a pipe (FIFO)"), std::string::npos) << error;
  ProgramResult result = runSuite({"--poke", planted, "0", "1"});
  EXPECT_EQ(result.status, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// The id of a process that has ended, as an emulator killed by a signal leaves
// in the names of its blocks.
WindowHandle endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<WindowHandle>(child);
}

TEST_F(DescribedBlockTest, APokeIntoABlockOfAnEndedEmulatorIsRefused) {
  const std::string orphan = blockName(endedProcess(), 0x7D);
  const RawBlock left(orphan, rawDataBlock("ram", 64, 64));
  ProgramResult result = runSuite({"--poke", orphan, "3", "0x5A"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("has ended; nothing is written into the block it left behind"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(left.bytes()[152 + 3], 0) << "nothing was written";

  // The machine's own blocks have their emulator (this process) holding them.
  result = runSuite({"--poke", name(blockRam), "3", "0x5A"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(memoryAreas.internalRam[3], 0x5A);
}

TEST_F(DescribedBlockTest, ABlockShrunkUnderneathIsNeitherReadNorWrittenPastItsEnd) {
  std::string error;
  auto ram = DescribedBlock::open(name(blockRam), error);
  ASSERT_TRUE(ram) << error;
  int fd = shm_open(("/" + name(blockRam)).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 152 + 100), 0);
  close(fd);

  EXPECT_FALSE(ram->refresh(error));
  EXPECT_NE(error.find("reaches past the end of the block (252 bytes)"), std::string::npos)
      << error;
  uint8_t bytes[256];
  EXPECT_EQ(ram->readData(0, bytes), 100u) << "reads stop at the block's end";
  EXPECT_FALSE(ram->writeData(0, 1, error)) << "a broken descriptor stops writing";
  EXPECT_FALSE(ram->file().write(252, 1));
  EXPECT_EQ(ram->file().size(), 252u) << "nothing grew the block again";
  // The emulator's own view of the block is whole again for the rest of the test.
  fd = shm_open(("/" + name(blockRam)).c_str(), O_RDWR, 0);
  ASSERT_EQ(ftruncate(fd, 2304), 0);
  close(fd);
}

TEST_F(DescribedBlockTest, AChangedKindIsNotTakenIn) {
  std::string error;
  auto ram = DescribedBlock::open(name(blockRam), error);
  ASSERT_TRUE(ram) << error;
  std::memcpy(memoryBlocks[blockRam].start + 1, "nes tile", 9);
  EXPECT_FALSE(ram->refresh(error));
  EXPECT_EQ(ram->descriptor().kind, BlockKind::rawData) << "the last good descriptor stays";
  std::memcpy(memoryBlocks[blockRam].start + 1, "raw data", 9);
  EXPECT_TRUE(ram->refresh(error));
  EXPECT_TRUE(ram->writeData(0, 1, error));
}

}  // namespace
