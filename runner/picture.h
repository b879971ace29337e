// The last frame of the run as 256 x 240 pixels 0x00RRGGBB, its CRC and PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HeadlessPlatform;

using Picture = std::vector<uint32_t>;  // 256 * 240, row after row

// The headless display's image (desktop depth 15, 16 or 32) in 32-bit form;
// black when nothing was drawn.
Picture capturePicture(const HeadlessPlatform& host, int depth);
// CRC-32 of the pixels as little-endian 32-bit words.
uint32_t pictureCrc(const Picture& picture);
bool writePng(const std::string& path, const Picture& picture);
