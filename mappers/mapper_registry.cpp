#include "mappers/mapper_registry.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

extern const MapperDefinition nromBoard, uxromBoard, cnromBoard, axromBoard, uxrom180Board,
    cnrom185Board;
extern const MapperDefinition mmc1Board, mmc3Board, txsromBoard, tqromBoard, namco108Board,
    mmc2Board, mmc4Board;
extern const MapperDefinition colorDreamsBoard, gxromBoard, jaleco87Board, jaleco140Board,
    sunsoft1Board, nina0306Board, bnromNina001Board, camerica71Board, camerica232Board,
    action53Board;
extern const MapperDefinition un1romBoard, cpromBoard, bxrom241Board, sachen146Board,
    multicart113Board, bandai70Board, bandai152Board, sunsoft89Board, sunsoft93Board;
extern const MapperDefinition vrc6aBoard, vrc6bBoard, fme7Board, mmc5Board;
extern const MapperDefinition namco163Board, namco175Board, namco340Board;
extern const MapperDefinition vrc7Board, vrc7aBoard, vrc7bBoard;
extern const MapperDefinition bandaiFcgBoard, bandaiLz93d50Board, bandai16Board, bandai153Board,
    bandai157Board, bandai159Board;
extern const MapperDefinition vrc4aBoard, vrc4cBoard, vrc4acBoard, vrc2aBoard, vrc4fBoard,
    vrc4eBoard, vrc4efBoard, vrc2bBoard, vrc4bBoard, vrc4dBoard, vrc4bdBoard, vrc2cBoard;

namespace {

struct BoardRow {
  const MapperDefinition* definition;
  int submapper;
  const char* name;
};

constexpr int any = anySubmapper;

// By mapper number, then submapper.
const BoardRow boards[] = {
    {&nromBoard, any, "NROM"},
    {&mmc1Board, any, "MMC1"},
    {&uxromBoard, any, "UxROM"},
    {&cnromBoard, any, "CNROM"},
    {&mmc3Board, any, "MMC3/MMC6"},
    {&mmc5Board, any, "MMC5"},
    {&axromBoard, any, "AxROM"},
    {&mmc2Board, any, "MMC2"},
    {&mmc4Board, any, "MMC4"},
    {&colorDreamsBoard, any, "Color Dreams"},
    {&cpromBoard, any, "CPROM"},
    {&action53Board, any, "Action 53"},
    {&bnromNina001Board, any, "BNROM/NINA-001"},
    {&gxromBoard, any, "GxROM"},
    {&bandai70Board, any, "Bandai"},
    {&vrc7Board, any, "VRC7"},
    {&vrc7bBoard, 1, "VRC7b"},
    {&vrc7aBoard, 2, "VRC7a"},
    {&camerica71Board, any, "Camerica BF909x"},
    {&nina0306Board, any, "NINA-03/06"},
    {&jaleco87Board, any, "Jaleco"},
    {&sunsoft89Board, any, "Sunsoft-2"},
    {&sunsoft93Board, any, "Sunsoft-2"},
    {&un1romBoard, any, "UN1ROM"},
    {&multicart113Board, any, "NINA multicart"},
    {&txsromBoard, any, "TxSROM"},
    {&tqromBoard, any, "TQROM"},
    {&jaleco140Board, any, "Jaleco"},
    {&sachen146Board, any, "Sachen"},
    {&bandai152Board, any, "Bandai"},
    {&bandai153Board, any, "Bandai LZ93D50 with RAM"},
    {&bandai157Board, any, "Bandai Datach"},
    {&bandai159Board, any, "Bandai LZ93D50 with 24C01"},
    {&uxrom180Board, any, "UxROM"},
    {&namco175Board, any, "Namco 175"},
    {&namco175Board, 1, "Namco 175"},
    {&namco340Board, 2, "Namco 340"},
    {&sunsoft1Board, any, "Sunsoft-1"},
    {&cnrom185Board, any, "CNROM (protected)"},
    {&namco108Board, any, "Namco 108"},
    {&camerica232Board, any, "Camerica BF9096"},
    {&bxrom241Board, any, "BxROM"},
    {&bandai16Board, any, "Bandai FCG/LZ93D50"},
    {&bandaiFcgBoard, 4, "Bandai FCG-1/2"},
    {&bandaiLz93d50Board, 5, "Bandai LZ93D50"},
    {&namco163Board, any, "Namco 163"},
    {&vrc4acBoard, any, "VRC4a/VRC4c"},
    {&vrc4aBoard, 1, "VRC4a"},
    {&vrc4cBoard, 2, "VRC4c"},
    {&vrc2aBoard, any, "VRC2a"},
    {&vrc4efBoard, any, "VRC4e/VRC4f"},
    {&vrc4fBoard, 1, "VRC4f"},
    {&vrc4eBoard, 2, "VRC4e"},
    {&vrc2bBoard, 3, "VRC2b"},
    {&vrc4bdBoard, any, "VRC4b/VRC4d"},
    {&vrc4bBoard, 1, "VRC4b"},
    {&vrc4dBoard, 2, "VRC4d"},
    {&vrc2cBoard, 3, "VRC2c"},
    {&fme7Board, any, "Sunsoft FME-7/5B"},
    {&vrc6aBoard, any, "VRC6a"},
    {&vrc6bBoard, any, "VRC6b"},
};

}  // namespace

const MapperDefinition* findMapper(uintptr_t number, unsigned submapper) {
  const MapperDefinition* anyRow = nullptr;
  for (const BoardRow& row : boards) {
    if (static_cast<uintptr_t>(row.definition->number) != number) continue;
    if (row.submapper == static_cast<int>(submapper)) return row.definition;
    if (row.submapper == anySubmapper && !anyRow) anyRow = row.definition;
  }
  return anyRow;
}

const char* boardNames() {
  static const std::string names = [] {
    std::string text;
    int shown = -1;
    for (const BoardRow& row : boards) {
      if (row.definition->number == shown) continue;
      shown = row.definition->number;
      if (!text.empty()) text += ", ";
      text += std::to_string(row.definition->number) + ' ' + row.name;
    }
    return text;
  }();
  return names.c_str();
}

const char* boardList() {
  static const std::string list = [] {
    std::vector<BoardRow> rows(std::begin(boards), std::end(boards));
    std::stable_sort(rows.begin(), rows.end(), [](const BoardRow& a, const BoardRow& b) {
      return a.definition->number != b.definition->number
                 ? a.definition->number < b.definition->number
                 : a.submapper < b.submapper;
    });
    std::string text;
    for (const BoardRow& row : rows) {
      text += std::to_string(row.definition->number) + ' ';
      text += row.submapper == anySubmapper ? "-" : std::to_string(row.submapper);
      text += ' ';
      text += row.name;
      text += '\n';
    }
    return text;
  }();
  return list.c_str();
}
