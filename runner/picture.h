// The CRC of the last frame of the run.
#pragma once

#include <cstdint>
#include <vector>

// CRC-32 of 0x00RRGGBB pixels taken as little-endian 32-bit words.
uint32_t pictureCrc(const std::vector<uint32_t>& picture);
