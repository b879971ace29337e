// UNIF images (.unf, .unif): a 32-byte header ("UNIF", a revision) and tagged
// chunks (4 ASCII bytes, a 32-bit little-endian length, the data). The board
// is named, not numbered ("MAPR"); PRG and CHR ROM come in up to sixteen
// chunks each (PRG0-PRGF, CHR0-CHRF), the mirroring in "MIRR", a battery in
// "BATR", the TV system in "TVCI". Loading turns one into the NES 2.0 image
// of the board with that name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool isUnifImage(const std::vector<uint8_t>& bytes);
// The NES 2.0 image of a UNIF image; false, with `problem`, when it is
// damaged or names a board that has no mapper number here.
bool unifToNes2(const std::vector<uint8_t>& unif, std::vector<uint8_t>& nes, std::string& problem);

struct UnifBoard {
  const char* name;  // without its "NES-", "UNL-", "HVC-", "BTL-" or "BMC-"
  uint16_t mapper;
  uint8_t submapper;
};
// The board a UNIF name stands for, or null.
const UnifBoard* unifBoardNamed(const std::string& name);
