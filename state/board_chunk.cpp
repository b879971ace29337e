#include "state/board_chunk.h"

#include <algorithm>
#include <cstring>

#include "cart/board_extension.h"
#include "cart/image.h"
#include "core/memory_areas.h"

namespace {

// The fixed sections hold the first 8 KB of CHR RAM.
constexpr uint32_t storedChrRamBytes = 8192;

// Only an image whose header declares more CHR RAM has it kept: an iNES 1
// state holds the 8 KB of its fixed section, as it always did.
uint32_t chrRamTail() {
  const uint32_t declared = imageInfo.nes2.chrRamBytes + imageInfo.nes2.chrNvramBytes;
  const uint32_t used = std::min(declared, memoryAreas.chrRamBytes);
  return used > storedChrRamBytes ? used - storedChrRamBytes : 0;
}
uint8_t* chrRamTailStart() { return memoryAreas.chrRam + storedChrRamBytes; }

// The CHR RAM past 8 KB is stored only when something is in it; the rewind
// ring's states stay small for the images that never use it.
uint32_t storedTail() {
  const uint32_t tail = chrRamTail();
  const uint8_t* start = chrRamTailStart();
  return std::any_of(start, start + tail, [](uint8_t b) { return b != 0; }) ? tail : 0;
}

uint32_t boardStateBytes() {
  const BoardExtension* board = boardExtension();
  return board && board->stateSize && board->saveState ? board->stateSize() : 0;
}

size_t boardBlockCount() {
  size_t count = 0;
  uint32_t bytes;
  while (boardBlockData(count, bytes)) ++count;
  return count;
}

void putWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void putBytes(std::vector<uint8_t>& out, const uint8_t* bytes, uint32_t count) {
  putWord(out, count);
  out.insert(out.end(), bytes, bytes + count);
}

// Reads the chunk's parts in order.
class ChunkReader {
 public:
  explicit ChunkReader(ChunkBytes bytes) : bytes_(bytes) {}
  // The next part of exactly `expected` bytes, or null when it is another size.
  const uint8_t* part(uint32_t expected) {
    if (bytes_.size() - at_ < 4) return nullptr;
    const uint8_t* p = bytes_.data() + at_;
    const uint32_t count = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    if (count != expected || bytes_.size() - at_ - 4 < count) return nullptr;
    at_ += 4 + count;
    return p + 4;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  ChunkBytes bytes_;
  size_t at_ = 0;
};

// Walks the chunk as the running board would have written it; `each` gets
// every part with its place in the machine, null when it is the board's state.
template <typename Each>
bool walkParts(ChunkBytes bytes, Each each) {
  ChunkReader in(bytes);
  ChunkReader probe(bytes);
  const uint32_t tailBytes = probe.part(0) ? 0 : chrRamTail();
  const uint8_t* tail = in.part(tailBytes);
  if (!tail) return false;
  each(tail, chrRamTailStart(), tailBytes);
  const size_t blocks = boardBlockCount();
  const uint8_t* count = in.part(4);
  if (!count || count[0] != blocks || count[1] || count[2] || count[3]) return false;
  for (size_t i = 0; i < blocks; ++i) {
    uint32_t size;
    uint8_t* memory = boardBlockData(i, size);
    const uint8_t* part = in.part(size);
    if (!part) return false;
    each(part, memory, size);
  }
  const uint8_t* board = in.part(boardStateBytes());
  if (!board) return false;
  each(board, nullptr, boardStateBytes());
  return in.atEnd();
}

}  // namespace

bool saveBoardChunk(std::vector<uint8_t>& out) {
  const size_t blocks = boardBlockCount();
  const uint32_t stateBytes = boardStateBytes();
  const uint32_t tail = storedTail();
  if (tail == 0 && blocks == 0 && stateBytes == 0) return false;
  putBytes(out, chrRamTailStart(), tail);
  const uint8_t count[4] = {static_cast<uint8_t>(blocks)};
  putBytes(out, count, 4);
  for (size_t i = 0; i < blocks; ++i) {
    uint32_t size;
    const uint8_t* memory = boardBlockData(i, size);
    putBytes(out, memory, size);
  }
  putWord(out, stateBytes);
  const size_t at = out.size();
  out.resize(at + stateBytes);
  if (stateBytes) boardExtension()->saveState(out.data() + at);
  return true;
}

bool checkBoardChunk(ChunkBytes bytes) {
  return walkParts(bytes, [](const uint8_t*, uint8_t*, uint32_t) {});
}

void loadBoardChunk(ChunkBytes bytes) {
  // A tail stored as empty was all zero.
  std::memset(chrRamTailStart(), 0, chrRamTail());
  walkParts(bytes, [](const uint8_t* part, uint8_t* place, uint32_t size) {
    if (place) {
      std::memcpy(place, part, size);
    } else if (size) {
      boardExtension()->loadState(part, size);
    }
  });
}

void boardChunkAbsent() { std::memset(chrRamTailStart(), 0, chrRamTail()); }
