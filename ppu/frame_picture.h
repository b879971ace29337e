// The picture of a frame as 256 x 240 pixels 0x00RRGGBB, whatever the
// desktop's depth, and its CRC: what the runner prints and a recording of
// input ends with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using Picture = std::vector<uint32_t>;  // 256 * 240, row after row

constexpr int pictureWidth = 256;
constexpr int pictureHeight = 240;

// An image in the desktop format (15, 16 or 32 bits per pixel) in 32-bit
// form; black when the image is smaller than a picture.
Picture pictureFromImage(const uint8_t* base, size_t bytes, int pitchBytes, int depth);
// CRC-32 of the pixels as little-endian 32-bit words.
uint32_t pictureCrc(const Picture& picture);
