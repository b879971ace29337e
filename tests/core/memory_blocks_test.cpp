// The shared memory blocks: names, descriptors, and what another mapping sees.
#include "core/memory_blocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/startup_sequence.h"
#include "tests/support/fifo.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Takes a planted name away however the test ends: a name left behind would be
// refused by a later process that happens to get this process id.
class PlantedName {
 public:
  // Takes the name with its leading slash, as shm_open does.
  explicit PlantedName(std::string shmName) : shmName_(std::move(shmName)) {}
  // Removes only the name; descriptors and mappings already open stay usable. The result is
  // ignored, so a name that is already gone does no harm.
  ~PlantedName() { shm_unlink(shmName_.c_str()); }
  // A copy would remove the name when it went away, while the first object still stood for it.
  PlantedName(const PlantedName&) = delete;
  PlantedName& operator=(const PlantedName&) = delete;

 private:
  std::string shmName_;
};

class MemoryBlocksTest : public MachineTest {};

TEST_F(MemoryBlocksTest, NameCarriesHandleAndIndex) {
  char name[192];
  formatBlockName(name, 0x1F2, 4);
  // The handle gives eight hexadecimal digits and the index two: $1F2 and 4 make "000001F2" and
  // "04".
  EXPECT_STREQ(name, "quillmerehold 000001F204");
  EXPECT_EQ(std::strlen(name), 24u);
  EXPECT_EQ(name[22], '0');
  EXPECT_EQ(name[23], '4');
}

TEST_F(MemoryBlocksTest, MachineBlocksHaveTheirDescriptors) {
  // Shifting the process id by 12 bits keeps the low digits at 1F2 and gives processes running
  // side by side different names: id 5 gives $51F2.
  host.setWindowHandle(0x1F2 + static_cast<WindowHandle>(getpid() << 12));
  ASSERT_EQ(startUp(), 0);

  const uint8_t* chrram = memoryBlocks[blockChrRam].start;
  ASSERT_NE(chrram, nullptr);
  // Sixteen bytes: a 1, the type text with its closing zero at offsets 1 to 9, then six fixed
  // bytes. The block's own name follows at offset 16.
  const uint8_t expectedHead[] = {1,   'n', 'e',  's',  ' ',  't',  'i', 'l',
                                  'e', 0,   0xFF, 0xFF, 0xFF, 0xFF, 1,   0};
  EXPECT_EQ(std::memcmp(chrram, expectedHead, sizeof expectedHead), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(chrram + 16), "chrram");
  // Eleven bytes from offset 144. The last four, at 151, are the size in little-endian order,
  // $4000 = 16384, and the data starts right after them at 155.
  const uint8_t expectedTail[] = {0, 0, 5, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(chrram + 144, expectedTail, sizeof expectedTail), 0);
  EXPECT_EQ(memoryAreas.chrRam, chrram + 155);

  const uint8_t* ram = memoryBlocks[blockRam].start;
  // Nine bytes, so the closing zero of the eight-letter text is compared as well.
  EXPECT_EQ(std::memcmp(ram + 1, "raw data", 9), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(ram + 16), "2k ram");
  uint32_t declared;
  // A raw data block has its size at 144 and its data at 152, unlike the tile blocks with 151 and
  // 155. Copying the bytes avoids reading an integer through a byte pointer that may be
  // misaligned.
  std::memcpy(&declared, ram + 144, 4);
  EXPECT_EQ(declared, 2048u);
  EXPECT_EQ(memoryAreas.internalRam, ram + 152);

  std::memcpy(&declared, memoryBlocks[blockWram].start + 144, 4);
  EXPECT_EQ(declared, 8192u);
  std::memcpy(&declared, memoryBlocks[blockNameTables].start + 144, 4);
  EXPECT_EQ(declared, 4096u);
  EXPECT_STREQ(reinterpret_cast<const char*>(memoryBlocks[blockNameTables].start + 16),
               "Name Tables");
}

TEST_F(MemoryBlocksTest, AnotherMappingSeesTheSameBytes) {
  ASSERT_EQ(startUp(), 0);
  memoryAreas.internalRam[0] = 0x55;

  // shm_open wants a leading slash, which the stored block name does not have.
  std::string name = std::string("/") + memoryBlocks[blockRam].name;
  int fd = shm_open(name.c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  auto* other =
      static_cast<uint8_t*>(mmap(nullptr, 2304, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ASSERT_NE(other, MAP_FAILED);
  // Offset 152 is where the RAM's data begins, so 152 and 153 here are internalRam[0] and
  // internalRam[1].
  EXPECT_EQ(other[152], 0x55);
  other[153] = 0x66;  // an edit from the companion editor
  EXPECT_EQ(memoryAreas.internalRam[1], 0x66);
  munmap(other, 2304);
  close(fd);
}

TEST_F(MemoryBlocksTest, ZeroChrImageGetsA256ByteChrromBlock) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(createImageBlocks(16384, 0), 0);
  // With no CHR data the block still exists and consists of the 256 bytes added to each image
  // block; its descriptor declares a size of 0.
  EXPECT_EQ(blockDirectory.mappingHandles[blockChrRom].size, 256u);
  uint32_t declared;
  std::memcpy(&declared, memoryBlocks[blockChrRom].start + 151, 4);
  EXPECT_EQ(declared, 0u);
  EXPECT_EQ(blockDirectory.mappingHandles[blockPrgRom].size, 16384u + 256u);
}

TEST_F(MemoryBlocksTest, SecondImageReplacesPrgAndChrBlocks) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(createImageBlocks(16384, 8192), 0);
  // Called again with no release in between: the new sizes must replace the old ones, while the
  // CHR RAM block made at start-up stays.
  ASSERT_EQ(createImageBlocks(32768, 16384), 0);
  EXPECT_EQ(blockDirectory.mappingHandles[blockPrgRom].size, 32768u + 256u);
  EXPECT_EQ(blockDirectory.mappingHandles[blockChrRom].size, 16384u + 256u);
  uint32_t declared;
  std::memcpy(&declared, memoryBlocks[blockPrgRom].start + 144, 4);
  EXPECT_EQ(declared, 32768u);
  EXPECT_STREQ(reinterpret_cast<const char*>(memoryBlocks[blockChrRam].start + 16), "chrram");
}

TEST_F(MemoryBlocksTest, ReleasedBlocksLeaveNoNameBehind) {
  ASSERT_EQ(startUp(), 0);
  // Copied before the release, so that the check does not depend on what the directory keeps
  // afterwards.
  std::string name = std::string("/") + memoryBlocks[blockWram].name;
  blockDirectory.releaseAll();
  int fd = shm_open(name.c_str(), O_RDONLY, 0);
  EXPECT_LT(fd, 0);
  if (fd >= 0) close(fd);
}

TEST_F(MemoryBlocksTest, StaleBlockOfACrashedRunIsReused) {
  char name[192];
  formatBlockName(
      name, platform().mainWindow() ? platform().mainWindow() : static_cast<WindowHandle>(getpid()),
      0);
  // Owned by this user and closed to others, which sets this leftover apart from the blocks
  // refused in PlantedBlocksAreRefused.
  int fd = shm_open((std::string("/") + name).c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 100), 0);  // smaller than the block will be
  close(fd);
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(blockDirectory.mappingHandles[blockRam].size, 2304u);
  // The last RAM byte is at offset 152 + 2047 = 2199, well past the 100 bytes the leftover block
  // had.
  memoryAreas.internalRam[2047] = 1;  // the whole view exists
}

// Another local user plants a pipe under the name of this very process's
// first block: start-up refuses it at once instead of waiting on it for good.
TEST_F(MemoryBlocksTest, APlantedPipeIsRefusedWithoutWaiting) {
  char name[192];
  formatBlockName(name, host.mainWindow() ? host.mainWindow() : static_cast<WindowHandle>(getpid()),
                  blockRam);
  // On Linux shared memory names appear as files in /dev/shm, so a pipe made there stands under
  // the block's name.
  const Fifo planted(std::string("/dev/shm/") + name);
  ASSERT_TRUE(planted.made());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(startUp(), startupBlocksFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error creating ram space"});
  EXPECT_TRUE(fs::is_fifo(planted.path())) << "left as it was found";
}

// A name made first by someone else: another user, or a block others may open.
// The machine refuses it and leaves it as it found it.
TEST_F(MemoryBlocksTest, PlantedBlocksAreRefused) {
  struct Planted {
    int index;
    mode_t mode;
    bool otherOwner;
    const char* message;
  };
  // Four rows differ from an acceptable block in their mode, even where others may only read
  // (0644). The 0600 row is wrong in its owner alone.
  const Planted cases[] = {
      {blockRam, 0666, false, "Error creating ram space"},
      {blockWram, 0644, false, "Error creating wram space"},
      {blockNameTables, 0660, false, "Error creating ppu NT space"},
      {blockRam, 0600, true, "Error creating ram space"},
      {blockPrgRom, 0666, false, "Error creating memory for image"},
  };
  for (const Planted& c : cases) {
    if (c.otherOwner && geteuid() != 0) continue;  // only the superuser can plant as another user
    // Each turn needs a fresh machine and no old message boxes, because the boxes are compared as
    // a whole list.
    resetMachineGlobals();
    host.clearBoxes();
    char name[192];
    formatBlockName(
        name, host.mainWindow() ? host.mainWindow() : static_cast<WindowHandle>(getpid()), c.index);
    const std::string shmName = std::string("/") + name;
    // O_EXCL makes the call fail if the name already exists, so the test works on, and later
    // removes, only a name it made itself.
    int fd = shm_open(shmName.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0) << name;
    const PlantedName takenAwayAtTheEnd(shmName);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    // Set separately because the umask cuts the mode given to shm_open: with a umask of 022, 0666
    // would become 0644.
    ASSERT_EQ(fchmod(fd, c.mode), 0);
    if (c.otherOwner) ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    // Offset 152 is where a raw data block keeps its first byte, so a machine that cleared or
    // filled the block would overwrite this mark.
    ASSERT_EQ(pwrite(fd, "planted", 7, 152), 7);

    int started = startUp();
    if (c.index == blockPrgRom) {
      // The PRG ROM block is made when an image is loaded, so start-up succeeds and the refusal
      // comes from the load.
      ASSERT_EQ(started, 0);
      EXPECT_EQ(loadImageFile("game.nes", ImageBuilder(1, 1).bytes()), 1);
      EXPECT_FALSE(machine.imageLoaded);
    } else {
      EXPECT_EQ(started, startupBlocksFailed) << name;
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message}) << name;

    struct stat info {};
    // The descriptor still refers to the planted object even if its name were removed or replaced;
    // the name is checked separately below.
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << name;
    EXPECT_EQ(info.st_size, 4096) << name;
    // One byte longer than what is read, and zeroed, so the text is terminated for the comparison.
    char planted[8] = {};
    ASSERT_EQ(pread(fd, planted, 7, 152), 7);
    EXPECT_STREQ(planted, "planted") << name;
    int again = shm_open(shmName.c_str(), O_RDONLY, 0);
    EXPECT_GE(again, 0) << "the name is still there: " << name;
    if (again >= 0) close(again);
    close(fd);
    shutdownSubsystems();
    blockDirectory.releaseAll();
  }
}

}  // namespace
