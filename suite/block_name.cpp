/*
 * Builds block names and parses them back, accepting only the exact length, prefix and upper-case
 * digits that blockName produces.
 */
#include "suite/block_name.h"

#include <cstdio>

namespace {

constexpr std::string_view prefix = "quillmerehold ";
constexpr size_t hexDigits = 10;  // 8 of the handle, 2 of the index

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string blockName(WindowHandle emulator, int index) {
  // The longest name takes 14 + 10 characters and a zero, 25 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "quillmerehold %08X%02X", emulator, index & 255);
  return name;
}

std::optional<BlockAddress> parseBlockName(std::string_view name) {
  if (name.size() != prefix.size() + hexDigits || !name.starts_with(prefix)) return std::nullopt;
  uint64_t value = 0;
  for (char c : name.substr(prefix.size())) {
    int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  // The last two digits are the index: "0000002A03" gives handle 0x2A and index 3.
  return BlockAddress{static_cast<WindowHandle>(value >> 8), static_cast<int>(value & 0xFF)};
}
