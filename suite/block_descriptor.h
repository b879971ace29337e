// The descriptor at the start of every shared block: what the block holds,
// its name, how many data bytes it declares and, for pattern data, where the
// tiles and the palette are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class BlockKind { rawData, nesTile };

struct BlockDescriptor {
  BlockKind kind = BlockKind::rawData;
  std::string name;
  uint32_t declaredSize = 0;
  uint32_t dataStart = 0;  // offset of the data area within the block
  // "nes tile" blocks only
  uint16_t tileCount = 0;
  uint32_t tileDataOffset = 0;  // as stored: counted from the byte after its own field
  uint8_t paletteMode = 0;

  bool hasPalette() const { return kind == BlockKind::nesTile && paletteMode == 2; }
  uint64_t tileDataStart() const;  // offset within the block
  uint64_t paletteStart() const { return uint64_t{dataStart} + declaredSize; }
  bool operator==(const BlockDescriptor&) const = default;
};

// The longest descriptor ("nes tile") and the palette that may follow the data.
constexpr size_t longestDescriptor = 155;
constexpr size_t paletteBytes = 32;
constexpr size_t tileBytes = 16;

const char* kindText(BlockKind kind);

// Reads the descriptor from the first bytes of a block of `blockSize` bytes
// (`head` holds at least the first min(blockSize, longestDescriptor) bytes) and
// checks that everything it points at lies inside the block. On failure
// `error` says what is wrong.
std::optional<BlockDescriptor> readDescriptor(std::span<const uint8_t> head, uint64_t blockSize,
                                              std::string& error);
