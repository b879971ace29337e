#include "runner/picture.h"

#include <zlib.h>

uint32_t pictureCrc(const std::vector<uint32_t>& picture) {
  std::vector<uint8_t> bytes(picture.size() * 4);
  for (size_t i = 0; i < picture.size(); ++i)
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(picture[i] >> (8 * b));
  return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}
