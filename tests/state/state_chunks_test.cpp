// The optional chunks after a state's sections: the image CRCs that tie a
// state to its image, chunks of later versions, and malformed chunk lists.
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/image.h"
#include "cart/image_path.h"
#include "core/machine_interface.h"
#include "core/memory_areas.h"
#include "state/save_slot.h"
#include "state/save_state.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// The trailer that withChunks writes: the four letters ORVC and a four-byte CRC.
constexpr size_t checksumBytes = 8;
constexpr size_t imageChunkBytes = 8 + 8;  // tag, length, PRG and CHR CRC

// The CRC starts from 0, so an empty vector gives 0.
uint32_t crcOf(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Appends the word with its lowest byte first, whatever the host's byte order: 16 becomes 10 00 00
// 00 in hex.
void putWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

// The tag must have at least four characters, as exactly four are copied. The length counts the
// payload alone, so chunk("ZZZZ", {1, 2, 3}) is 11 bytes long with a 3 at index 4.
std::vector<uint8_t> chunk(const char* tag, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out(tag, tag + 4);
  putWord(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// The state's sections up to its chunks, then `chunks` and a checksum that holds.
std::vector<uint8_t> withChunks(const std::vector<uint8_t>& state, size_t chunksAt,
                                const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> out(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(chunksAt));
  out.insert(out.end(), chunks.begin(), chunks.end());
  // Taken before the trailer is appended, so the sum covers the sections and chunks but not its
  // own tag.
  const uint32_t sum = crcOf(out);
  out.insert(out.end(), {'O', 'R', 'V', 'C'});
  putWord(out, sum);
  return out;
}

class StateChunkTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }

  // Two different games that are both called game.nes, in folders of their own.
  void loadGame(char which) {
    ImageBuilder image(1, 1);
    image.resetVector(0xC000);
    // The letter goes into both PRG and CHR, so both CRCs differ between games 'A' and 'B'.
    image.prg[0] = static_cast<uint8_t>(which);
    image.chr[5] = static_cast<uint8_t>(which);
    ASSERT_EQ(loadImageFile(std::string(1, which) + "/game.nes", image.bytes()), 0);
  }

  std::vector<uint8_t> stateFile() const { return readFileBytes(stateFilePath()); }
  void putStateFile(const std::vector<uint8_t>& bytes) const {
    writeFileBytes(stateFilePath(), bytes);
  }
  // Where the chunks of the game's states begin: before the image chunk,
  // its last chunk, as the plug-in's NROM keeps no state of its own.
  size_t chunksAt(const std::vector<uint8_t>& state) const {
    return state.size() - checksumBytes - imageChunkBytes;
  }
};

TEST_F(StateChunkTest, StatesCarryTheCrcsOfTheirImage) {
  loadGame('A');
  ASSERT_TRUE(saveState());
  const std::vector<uint8_t> state = stateFile();
  // Builds the same image as loadGame('A') again, so that the expected CRCs come from the PRG and
  // CHR bytes alone and not from the state under test. A change to loadGame's bytes must be
  // repeated here.
  ImageBuilder a(1, 1);
  a.prg[0] = 'A';
  a.resetVector(0xC000);
  a.chr[5] = 'A';
  std::vector<uint8_t> crcs;
  putWord(crcs, crcOf(a.prg));
  putWord(crcs, crcOf(a.chr));
  const std::vector<uint8_t> expected = chunk("IMGC", crcs);
  EXPECT_EQ(std::vector<uint8_t>(state.begin() + static_cast<std::ptrdiff_t>(chunksAt(state)),
                                 state.end() - checksumBytes),
            expected);
}

TEST_F(StateChunkTest, AStateOfAnotherImageIsRefusedAndNothingChanges) {
  loadGame('A');
  memoryAreas.internalRam[0x10] = 0xAA;
  ASSERT_TRUE(saveState());

  loadGame('B');  // the same file name, so the same state file
  // Differs from the saved 0xAA, so a load that wrote RAM before refusing would show in the
  // comparison below.
  memoryAreas.internalRam[0x10] = 0xBB;
  const std::vector<uint8_t> before = machineState();
  EXPECT_EQ(loadState(), StateLoad::failed);
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"This state was saved from another image (QuickState)"});
  EXPECT_EQ(machineState(), before);

  // Drops the refusal's message, so the check for no boxes sees only the second load.
  host.clearBoxes();
  loadGame('A');
  EXPECT_EQ(loadState(), StateLoad::loaded);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(memoryAreas.internalRam[0x10], 0xAA);
}

TEST_F(StateChunkTest, StatesWithoutTheImageChunkStillLoad) {
  loadGame('A');
  memoryAreas.internalRam[0x10] = 0xAA;
  ASSERT_TRUE(saveState());
  const std::vector<uint8_t> state = stateFile();
  const std::vector<uint8_t> sections(state.begin(),
                                      state.begin() + static_cast<std::ptrdiff_t>(chunksAt(state)));
  // With the other game loaded, these loads succeed only if a state without CRCs is not tied to
  // any image.
  loadGame('B');
  // Two forms: an empty chunk list followed by a checksum, and bare sections with neither chunks
  // nor checksum.
  for (const auto& older : {withChunks(state, chunksAt(state), {}), sections}) {
    // Cleared on each pass, so the second form can't pass on the 0xAA that the first one loaded.
    memoryAreas.internalRam[0x10] = 0;
    putStateFile(older);
    EXPECT_EQ(loadState(), StateLoad::loaded);
    EXPECT_EQ(memoryAreas.internalRam[0x10], 0xAA);
  }
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(StateChunkTest, ChunkListsAreCheckedWhole) {
  loadGame('A');
  memoryAreas.internalRam[0x10] = 0xAA;
  ASSERT_TRUE(saveState());
  const std::vector<uint8_t> state = stateFile();
  const size_t at = chunksAt(state);
  const std::vector<uint8_t> imageChunk(state.begin() + static_cast<std::ptrdiff_t>(at),
                                        state.end() - checksumBytes);
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  std::vector<uint8_t> overlong = chunk("ZZZZ", {1, 2, 3});
  // Index 4 is the low byte of the length. It now claims four bytes where three follow, so as the
  // last chunk it reaches one byte past the list.
  overlong[4] = 4;
  std::vector<uint8_t> wrongLength = imageChunk;
  // The length says 7 and one payload byte is removed to match, so the list itself is well formed.
  // That is why this case expects errorOtherImage and not errorChunks.
  wrongLength[4] = 7;
  wrongLength.pop_back();
  const struct {
    const char* name;
    std::vector<uint8_t> chunks;
    int code;
  } cases[] = {
      {"a later version's chunk first", join({chunk("ZZZZ", {1, 2, 3}), imageChunk}), 0},
      {"an empty chunk last", join({imageChunk, chunk("ZZZZ", {})}), 0},
      {"a length past the end", join({imageChunk, overlong}), errorChunks},
      {"half a chunk header", join({imageChunk, {'Z', 'Z'}}), errorChunks},
      {"the image chunk twice", join({imageChunk, imageChunk}), errorChunks},
      {"an image chunk of the wrong length", wrongLength, errorOtherImage},
  };
  // Game 'A' stays loaded, so an intact image chunk matches. The failing lists mostly start with
  // one, which means an error found later in the list must still leave the machine untouched.
  for (const auto& c : cases) {
    memoryAreas.internalRam[0x10] = 0x55;
    const std::vector<uint8_t> before = machineState();
    // withChunks computes a fresh checksum for each list, so the result depends on the chunks and
    // not on a checksum mismatch.
    EXPECT_EQ(loadMachineState(withChunks(state, at, c.chunks)), c.code) << c.name;
    if (c.code == 0)
      EXPECT_EQ(memoryAreas.internalRam[0x10], 0xAA) << c.name;
    else
      EXPECT_EQ(machineState(), before) << c.name;
  }
}

TEST_F(StateChunkTest, TheMessageOfAMalformedChunkList) {
  // Reports the code directly, without loading a state, so only the wording is tested here.
  reportStateError(errorChunks);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error chunks (QuickState)"});
}

}  // namespace
