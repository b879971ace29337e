// Which part of the cartridge the console sees at each bank-switched address:
// the texts of the bank pointers view.
#pragma once

#include <array>
#include <optional>
#include <string>

struct BankPointers {
  // $8000, $A000, $C000, $E000: "%08X", the byte offset in the PRG ROM of the
  // 2 KB window mapped there; "Wram %04X" for work RAM; "--------" for other memory.
  std::array<std::string, 4> prg;
  // Pattern slots $0000-$1C00: "%08X", the offset in the CHR ROM; "Ram %04X",
  // the offset in the CHR RAM; "--------" for other memory.
  std::array<std::string, 8> patterns;
  // NMI, reset and IRQ vectors as the CPU reads them now: "%04X".
  std::array<std::string, 3> vectors;
};

// Nothing without a loaded image.
std::optional<BankPointers> readBankPointers();
