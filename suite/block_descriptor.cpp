/*
 * Decodes the descriptor at the head of a shared block and refuses one whose data, tiles or
 * palette would reach past the block's end. readDescriptor settles the kind first, since the two
 * layouts part at byte 144, then fills the fields and checks each range against the block's size.
 * Range sums are made in 64 bits, so stored 32-bit values cannot wrap around and pass.
 */
#include "suite/block_descriptor.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the fields stand in the block.
constexpr size_t kindField = 1;
constexpr size_t kindLength = 9;  // the text and its terminating zero
constexpr size_t nameField = 16;
constexpr size_t nameLength = 128;
constexpr size_t rawSizeField = 144;
constexpr size_t rawDataStart = 152;
constexpr size_t tileCountField = 144;
constexpr size_t tileOffsetField = 146;
constexpr size_t paletteModeField = 150;  // also where the tile-data offset counts from
constexpr size_t tileSizeField = 151;

// Reads a little-endian number from its highest byte down: 34 12 gives 0x1234. The caller has
// already checked that the field lies within the bytes.
uint32_t little(std::span<const uint8_t> bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

// "WHAT (N bytes at byte AT) reaches past the end of the block (SIZE bytes)"
std::string pastTheEnd(const std::string& what, uint64_t at, uint64_t blockSize) {
  // The text arrives with its parenthesis still open, as in "the tile data (4 tiles"; this line
  // closes it.
  return what + " at byte " + std::to_string(at) + ") reaches past the end of the block (" +
         std::to_string(blockSize) + " bytes)";
}

}  // namespace

const char* kindText(BlockKind kind) {
  return kind == BlockKind::rawData ? "raw data" : "nes tile";
}

// A stored offset of 5 gives byte 155, right behind the longest descriptor.
uint64_t BlockDescriptor::tileDataStart() const {
  return paletteModeField + uint64_t{tileDataOffset};
}

std::optional<BlockDescriptor> readDescriptor(std::span<const uint8_t> head, uint64_t blockSize,
                                              std::string& error) {
  auto truncated = [&](size_t needed) {
    error = "the block is too short for its descriptor (" + std::to_string(blockSize) +
            " bytes, the descriptor needs " + std::to_string(needed) + ")";
    return std::nullopt;
  };
  // 152 bytes are enough for either kind's text to be read; a tile block must also pass the test
  // for 155 below.
  if (blockSize < rawDataStart || head.size() < rawDataStart) return truncated(rawDataStart);

  BlockDescriptor d;
  auto kind = head.subspan(kindField, kindLength);
  if (head[0] != 1) {
    error = "the block does not start with a block descriptor";
    return std::nullopt;
  }
  // The comparison takes in the terminating zero, so a longer text that only begins this way is
  // refused.
  if (std::memcmp(kind.data(), "raw data", kindLength) == 0) {
    d.kind = BlockKind::rawData;
  } else if (std::memcmp(kind.data(), "nes tile", kindLength) == 0) {
    d.kind = BlockKind::nesTile;
  } else {
    error = "the block descriptor names an unknown kind of data";
    return std::nullopt;
  }
  auto name = head.subspan(nameField, nameLength);
  // A name without a zero takes all 128 bytes.
  auto end = std::find(name.begin(), name.end(), 0);
  d.name.assign(name.begin(), end);

  if (d.kind == BlockKind::rawData) {
    d.declaredSize = little(head, rawSizeField, 4);
    d.dataStart = rawDataStart;
  } else {
    if (blockSize < longestDescriptor || head.size() < longestDescriptor)
      return truncated(longestDescriptor);
    d.tileCount = static_cast<uint16_t>(little(head, tileCountField, 2));
    d.tileDataOffset = little(head, tileOffsetField, 4);
    d.paletteMode = head[paletteModeField];
    d.declaredSize = little(head, tileSizeField, 4);
    d.dataStart = longestDescriptor;
  }

  // A raw block that declares 1000 bytes must be at least 152 + 1000 = 1152 bytes long.
  if (d.dataStart + uint64_t{d.declaredSize} > blockSize) {
    error = pastTheEnd("the declared data (" + std::to_string(d.declaredSize) + " bytes",
                       d.dataStart, blockSize);
    return std::nullopt;
  }
  // The tiles have their own offset and count, so they are checked apart from the declared size:
  // 256 tiles from byte 155 end at 155 + 4096 = 4251.
  if (d.kind == BlockKind::nesTile &&
      d.tileDataStart() + uint64_t{d.tileCount} * tileBytes > blockSize) {
    error = pastTheEnd("the tile data (" + std::to_string(d.tileCount) + " tiles",
                       d.tileDataStart(), blockSize);
    return std::nullopt;
  }
  if (d.hasPalette() && d.paletteStart() + paletteBytes > blockSize) {
    error = pastTheEnd("the palette (32 bytes", d.paletteStart(), blockSize);
    return std::nullopt;
  }
  return d;
}
