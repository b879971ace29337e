/*
 * Brings an image of the desktop's depth to one 32-bit form, then checksums that form. The CRC
 * runs over bytes split out by shifts, so the machine's byte order does not affect it.
 */
#include "ppu/frame_picture.h"

#include <zlib.h>

#include <cstring>

namespace {

uint32_t from16(uint16_t pixel, bool fiveSixFive) {
  uint32_t r, g, b;
  if (fiveSixFive) {
    r = (pixel >> 11) & 31;
    g = (pixel >> 5) & 63;
    b = pixel & 31;
    g = (g << 2) | (g >> 4);
  } else {
    r = (pixel >> 10) & 31;
    g = (pixel >> 5) & 31;
    b = pixel & 31;
    g = (g << 3) | (g >> 2);
  }
  // Repeating the top bits at the bottom stretches five bits over the full range: 31 becomes 255
  // and 16 becomes 132.
  r = (r << 3) | (r >> 2);
  b = (b << 3) | (b >> 2);
  return r << 16 | g << 8 | b;
}

}  // namespace

Picture pictureFromImage(const uint8_t* base, size_t bytes, int pitchBytes, int depth) {
  Picture picture(static_cast<size_t>(pictureWidth) * pictureHeight, 0);
  const bool wide = depth == 32;
  // A negative pitch fails here too, before the cast to size_t could turn it into a huge number.
  if (!base || pitchBytes < pictureWidth * (wide ? 4 : 2) ||
      bytes < static_cast<size_t>(pitchBytes) * pictureHeight)
    return picture;
  for (int y = 0; y < pictureHeight; ++y) {
    const uint8_t* row = base + static_cast<size_t>(y) * pitchBytes;
    for (int x = 0; x < pictureWidth; ++x) {
      uint32_t pixel;
      if (wide) {
        std::memcpy(&pixel, row + x * 4, 4);
        // The unused top byte must not reach the CRC.
        pixel &= 0xFFFFFF;
      } else {
        uint16_t narrow;
        std::memcpy(&narrow, row + x * 2, 2);
        pixel = from16(narrow, depth == 16);
      }
      picture[static_cast<size_t>(y) * pictureWidth + x] = pixel;
    }
  }
  return picture;
}

uint32_t pictureCrc(const Picture& picture) {
  std::vector<uint8_t> bytes(picture.size() * 4);
  for (size_t i = 0; i < picture.size(); ++i)
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(picture[i] >> (8 * b));
  return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}
