/*
 * Stores two little-endian CRC words, PRG ROM first and CHR ROM second, and accepts a chunk only
 * if both equal those of the loaded image.
 */
#include "state/image_chunk.h"

#include "cart/image.h"
#include "core/machine_state.h"

namespace {

constexpr size_t imageChunkBytes = 8;

void putWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

uint32_t wordAt(ChunkBytes bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

bool saveImageChunk(std::vector<uint8_t>& out) {
  if (!machine.imageLoaded) return false;
  putWord(out, imageInfo.prgRomCrc);
  putWord(out, imageInfo.chrRomCrc);
  return true;
}

bool checkImageChunk(ChunkBytes bytes) {
  // The size test comes first, so wordAt never reads past the end of a short chunk.
  return bytes.size() == imageChunkBytes && wordAt(bytes, 0) == imageInfo.prgRomCrc &&
         wordAt(bytes, 4) == imageInfo.chrRomCrc;
}
