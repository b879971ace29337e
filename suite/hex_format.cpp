/*
 * Formats addresses and bytes as fixed-width hexadecimal text and parses numbers strictly, keeping
 * no state between calls.
 */
#include "suite/hex_format.h"

#include <charconv>
#include <cstdio>

int addressDigits(uint64_t size) {
  int digits = 4;
  // The last offset decides, not the size: 65536 bytes end at FFFF and need 4 digits, 65537 end at
  // 10000 and need 5.
  for (uint64_t last = size > 0 ? size - 1 : 0; (last >> (4 * digits)) != 0;) ++digits;
  return digits;
}

std::string hexAddress(uint64_t address, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(address));
  return text;
}

char printableChar(uint8_t byte) { return byte >= 0x20 && byte < 0x7F ? char(byte) : '.'; }

// Only the hex column is padded, so a short row's character column ends early.
std::string hexRow(uint64_t address, int digits, std::span<const uint8_t> bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string row = hexAddress(address, digits) + " ";
  for (int i = 0; i < bytesPerRow; ++i) {
    row += ' ';
    if (size_t(i) < bytes.size()) {
      row += hex[bytes[i] >> 4];
      row += hex[bytes[i] & 15];
    } else {
      row += "  ";
    }
  }
  row += "  |";
  for (uint8_t byte : bytes) row += printableChar(byte);
  row += '|';
  return row;
}

std::optional<uint32_t> parseNumber(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  } else if (text.starts_with("$")) {
    text.remove_prefix(1);
    base = 16;
  }
  uint32_t value = 0;
  // from_chars takes no sign, blank or prefix of its own, so only digits remain.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up: "12x" stops at the x and fails, and a bare "0x" leaves nothing
  // to parse. "$1F" gives 31.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
