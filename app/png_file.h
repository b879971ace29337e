// Pictures written as PNG files (8-bit RGB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `pixels` holds width x height pixels 0x00RRGGBB row after row. The file is
// replaced only when it was written whole; when it was not, `problem` (if
// given) says why.
bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              std::string* problem = nullptr);
