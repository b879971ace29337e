// Shared helpers of the board tests over the fake host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/mappers/fake_host.h"

// The whole mapping as numbers: the 8 KB PRG bank of each 4 KB CPU slot 8-15,
// the CHR bank (ROM) or page + 100 (RAM) of each PPU slot, the four name
// tables and the byte at $6000.
inline std::vector<int> mappingOf(const FakeCartridge& cart) {
  std::vector<int> all;
  for (int slot = 8; slot < 16; ++slot)
    all.push_back(cart.prgBankAt(static_cast<uint16_t>(slot * 4096)));
  for (int slot = 0; slot < 16; ++slot)
    all.push_back(cart.chrRomBank(slot) >= 0 ? cart.chrRomBank(slot) : 100 + cart.chrRamPage(slot));
  for (int i = 0; i < 4; ++i) all.push_back(cart.nameTable(i));
  all.push_back(cart.read(0x6000));
  return all;
}

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

inline void writeAll(FakeCartridge& cart, const Writes& writes) {
  for (auto [address, value] : writes) cart.write(address, value);
}

// The 8 KB PRG banks seen at $8000, $A000, $C000, $E000.
inline std::vector<int> prgBanks(const FakeCartridge& cart) {
  return {cart.prgBankAt(0x8000), cart.prgBankAt(0xA000), cart.prgBankAt(0xC000),
          cart.prgBankAt(0xE000)};
}

// The 1 KB CHR ROM banks of the eight pattern pages.
inline std::vector<int> chrBanks(const FakeCartridge& cart) {
  std::vector<int> banks;
  for (int slot = 0; slot < 8; ++slot) banks.push_back(cart.chrRomBank(slot));
  return banks;
}

inline std::vector<int> nameTables(const FakeCartridge& cart) {
  return {cart.nameTable(0), cart.nameTable(1), cart.nameTable(2), cart.nameTable(3)};
}
