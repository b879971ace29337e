// How the suite writes and reads bytes as text: rows of 16 bytes with their
// address and characters, and strictly parsed numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

constexpr int bytesPerRow = 16;

// Hex digits of the address column for data of `size` bytes: at least 4,
// enough for the last offset.
int addressDigits(uint64_t size);
std::string hexAddress(uint64_t address, int digits);
// The character column's form of a byte: itself when printable ASCII, else '.'.
char printableChar(uint8_t byte);
// "0010  41 42 ...  |AB|": up to 16 bytes, the hex column padded to full width.
std::string hexRow(uint64_t address, int digits, std::span<const uint8_t> bytes);

// A whole decimal number, or hexadecimal after "0x" or "$"; nothing for
// anything else (signs, blanks, other characters, values above 2^32 - 1).
std::optional<uint32_t> parseNumber(std::string_view text);
