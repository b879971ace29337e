/*
 * Describes the current bank mapping as text, working from the machine's live page pointers. Each
 * pointer is tested against the ROM first and then the RAM, and its offset inside the matching
 * block is printed. Nothing is cached, so a result describes only the moment of the call.
 */
#include "cart/bank_pointers.h"

#include <cstdint>
#include <cstdio>

#include "cart/image.h"
#include "cart/image_memory.h"
#include "cart/read_substitution.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "ppu/ppu_state.h"

namespace {

constexpr const char* otherMemory = "--------";

// The offset of `pointer` inside [start, start + bytes), if it lies there.
std::optional<uintptr_t> offsetIn(const uint8_t* pointer, const uint8_t* start, size_t bytes) {
  if (!pointer || !start) return std::nullopt;
  // A pointer below start wraps to a huge unsigned value, so the single comparison rejects both
  // sides: start 0x1000 and pointer 0x0FFF give the largest uintptr_t.
  uintptr_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(start);
  if (offset >= bytes) return std::nullopt;
  return offset;
}

std::string format(const char* pattern, uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, pattern, static_cast<unsigned>(value));
  return text;
}

std::string prgSource(const uint8_t* window) {
  if (auto offset = offsetIn(window, imageInfo.prgRom, prgRomBytes()))
    return format("%08X", *offset);
  if (auto offset = offsetIn(window, memoryAreas.workRam, workRamSize))
    return format("Wram %04X", *offset);
  return otherMemory;
}

std::string patternSource(const uint8_t* page) {
  if (auto offset = offsetIn(page, imageInfo.chrRom, chrRomBytes())) return format("%08X", *offset);
  if (auto offset = offsetIn(page, memoryAreas.chrRam, memoryAreas.chrRamBytes))
    return format("Ram %04X", *offset);
  return otherMemory;
}

}  // namespace

std::optional<BankPointers> readBankPointers() {
  if (!machine.imageLoaded) return std::nullopt;
  BankPointers pointers;
  // Pages are 2 KB, so quarter 1 reads page 20, at 20 * 0x800 = $A000. The other three pages of
  // each 8 KB are not looked at.
  for (int quarter = 0; quarter < 4; ++quarter)
    pointers.prg[quarter] = prgSource(mappedReadPage(16 + quarter * 4));
  for (int slot = 0; slot < 8; ++slot) pointers.patterns[slot] = patternSource(ppu.chrPages[slot]);
  // Every page of the CPU space is a whole 2 KB window, so $FFFA-$FFFF lie inside window 31.
  if (const uint8_t* top = machine.readPages[31]) {
    for (int vector = 0; vector < 3; ++vector) {
      // Page 31 starts at $F800, and $F800 + 0x7FA = $FFFA. The low byte comes first: 0x00, 0x80
      // gives "8000".
      const uint8_t* word = top + 0x7FA + vector * 2;
      pointers.vectors[vector] = format("%04X", word[0] | word[1] << 8);
    }
  }
  return pointers;
}
