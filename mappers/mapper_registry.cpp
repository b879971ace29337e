/*
 * Ties mapper numbers to board definitions through one constant table, and answers lookups and two
 * text listings from it. The definitions live in the board files; the table holds only their
 * addresses, and the mapper number is read from the definition itself. findMapper serves both the
 * creation of an instance and the query for a board's CHR RAM size. boardNames and boardList each
 * build their text at the first call and keep it, so the pointers they return stay good while the
 * plug-in is loaded. A new board needs a declaration here and a row in the table.
 */
#include "mappers/mapper_registry.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// A const object at namespace scope is private to its file by default in C++, so extern is needed
// here and on the definitions as well. The table takes only addresses, so it does not matter in
// which order the board files are initialized.
extern const MapperDefinition nromBoard, uxromBoard, cnromBoard, axromBoard, uxrom180Board,
    cnrom185Board;
extern const MapperDefinition mmc1Board, seromBoard, mmc3Board, txsromBoard, tqromBoard,
    namco108Board, mmc2Board, mmc4Board;
extern const MapperDefinition colorDreamsBoard, gxromBoard, jaleco87Board, jaleco140Board,
    sunsoft1Board, nina0306Board, bnromNina001Board, camerica71Board, camerica232Board,
    action53Board;
extern const MapperDefinition un1romBoard, cpromBoard, bxrom241Board, sachen146Board,
    multicart113Board, bandai70Board, bandai152Board, sunsoft89Board, sunsoft93Board;
extern const MapperDefinition vrc6aBoard, vrc6bBoard, fme7Board, mmc5Board;
extern const MapperDefinition namco163Board, namco175Board, namco340Board;
extern const MapperDefinition vrc7Board, vrc7aBoard, vrc7bBoard;
extern const MapperDefinition namco3446Board, namco118Board, namco3425Board, namco129Board,
    mmc3Clone74Board, mmc3Clone191Board, mmc3Clone192Board, mmc3Clone194Board, mmc3Clone195Board;
extern const MapperDefinition bandaiFcgBoard, bandaiLz93d50Board, bandai16Board, bandai153Board,
    bandai157Board, bandai159Board;
extern const MapperDefinition vrc4aBoard, vrc4cBoard, vrc4acBoard, vrc2aBoard, vrc4fBoard,
    vrc4eBoard, vrc4efBoard, vrc2bBoard, vrc4bBoard, vrc4dBoard, vrc4bdBoard, vrc2cBoard;

extern const MapperDefinition multicart58Board, multicart61Board, multicart62Board,
    multicart200Board, multicart201Board, multicart202Board, multicart212Board, multicart225Board,
    multicart227Board, multicart228Board, multicart229Board, multicart231Board, multicart242Board;
extern const MapperDefinition bitCorp38Board, sachen133Board, colorDreams144Board, sachen145Board,
    sachen147Board, sachen148Board, sachen149Board, multicart203Board, board240Board,
    sachen143Board;
// These names must match the definitions in the board files exactly; a mismatch shows up only at
// link time.
extern const MapperDefinition iremG101Board, iremH3001Board, irem77Board, irem78Board, irem97Board;
extern const MapperDefinition taito33Board, taito48Board, taito80Board, taito207Board, taito82Board;
// The boards for 87 and 140 are declared further up. The grouping of these declarations has no
// effect on lookup, which follows the table alone.
extern const MapperDefinition jaleco18Board, jaleco86Board, jaleco72Board, jaleco92Board;
extern const MapperDefinition sunsoft3Board, sunsoft4Board, vrc1Board, vrc3Board;
extern const MapperDefinition unrom512Board, nsfBoard, gtromBoard, magicFloorBoard;
extern const MapperDefinition rambo1Board, sachen8259aBoard, sachen8259bBoard, sachen8259cBoard,
    sachen150Board, sachen243Board;
extern const MapperDefinition nesEventBoard, oekaKidsBoard, multicart226Board, nitraBoard;
extern const MapperDefinition palZzBoard, nesQjBoard, tengen800037Board, sachen8259dBoard,
    ntdec2722Board, bioMiracleBoard, n32Board, goldenFiveBoard, magicDragon107Board,
    hengedianzi177Board;
extern const MapperDefinition k1029Board, caltronBoard, rumbleStationBoard, fengShenBangBoard,
    mmc1aBoard;

namespace {

// One way to reach a board. A definition may stand in several rows, as namco175Board does for any
// submapper and for submapper 1.
struct BoardRow {
  // Must not be null: lookup and both listings read the number through it without a check.
  const MapperDefinition* definition;
  // Either one exact submapper or anySubmapper, which makes the row the fallback for its mapper
  // number.
  int submapper;
  // Shown to the user and need not be unique. It ends a line in boardList, so it may hold spaces
  // but no line break.
  const char* name;
};

// Shortens the rows below; the functions compare with anySubmapper itself.
constexpr int any = anySubmapper;

// By mapper number, then submapper.
const BoardRow boards[] = {
    {&nromBoard, any, "NROM"},
    {&mmc1Board, any, "MMC1"},
    {&seromBoard, 5, "SEROM/SHROM"},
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
    {&namco3446Board, any, "Namco 108 (3446)"},
    {&namco118Board, any, "Namco 118"},
    {&namco3425Board, any, "Namco 108 (3425)"},
    {&namco129Board, any, "Namco 129"},
    {&mmc3Clone74Board, any, "MMC3 with CHR RAM banks 8-9"},
    {&mmc3Clone191Board, any, "MMC3 with CHR RAM banks 128 up"},
    {&mmc3Clone192Board, any, "MMC3 with CHR RAM banks 8-11"},
    {&mmc3Clone194Board, any, "MMC3 with CHR RAM banks 0-1"},
    {&mmc3Clone195Board, any, "MMC3 with CHR RAM banks 0-3"},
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
    {&k1029Board, any, "K-1029 multicart"},
    {&jaleco18Board, any, "Jaleco SS88006"},
    {&unrom512Board, any, "UNROM 512"},
    {&nsfBoard, any, "NSF-like (INL)"},
    {&iremG101Board, any, "Irem G-101"},
    {&taito33Board, any, "Taito TC0190"},
    {&bitCorp38Board, any, "Bit Corp"},
    {&caltronBoard, any, "Caltron 6-in-1"},
    {&rumbleStationBoard, any, "Rumble Station"},
    {&taito48Board, any, "Taito TC0690"},
    {&multicart58Board, any, "Multicart 58"},
    {&multicart61Board, any, "Multicart 61"},
    {&multicart62Board, any, "Multicart 62"},
    {&iremH3001Board, any, "Irem H3001"},
    {&sunsoft3Board, any, "Sunsoft-3"},
    {&sunsoft4Board, any, "Sunsoft-4"},
    {&jaleco72Board, any, "Jaleco JF-17"},
    {&vrc3Board, any, "VRC3"},
    {&vrc1Board, any, "VRC1"},
    {&irem77Board, any, "Irem (Napoleon Senki)"},
    {&irem78Board, any, "Irem/Jaleco 74HC161"},
    {&taito80Board, any, "Taito X1-005"},
    {&taito82Board, any, "Taito X1-017"},
    {&jaleco86Board, any, "Jaleco JF-13"},
    {&jaleco92Board, any, "Jaleco JF-19"},
    {&irem97Board, any, "Irem TAM-S1"},
    {&gtromBoard, any, "GTROM"},
    {&sachen133Board, any, "Sachen 3009"},
    {&sachen143Board, any, "Sachen TC-A001-72"},
    {&colorDreams144Board, any, "Color Dreams (Death Race)"},
    {&sachen145Board, any, "Sachen SA-72007"},
    {&sachen147Board, any, "Sachen TC-U01-1.5M"},
    {&sachen148Board, any, "Sachen SA-0037"},
    {&sachen149Board, any, "Sachen SA-0036"},
    {&mmc1aBoard, any, "MMC1A"},
    {&multicart200Board, any, "Multicart 200"},
    {&multicart201Board, any, "Multicart 201"},
    {&multicart202Board, any, "Multicart 202"},
    {&multicart203Board, any, "Multicart 203"},
    {&taito207Board, any, "Taito X1-005 (name tables)"},
    {&multicart212Board, any, "Multicart 212"},
    {&magicFloorBoard, any, "Magic Floor"},
    {&multicart225Board, any, "Multicart 225"},
    {&multicart227Board, any, "Multicart 227"},
    {&multicart228Board, any, "Action 52"},
    {&multicart229Board, any, "Multicart 229"},
    {&multicart231Board, any, "Multicart 231"},
    {&board240Board, any, "Board 240"},
    {&multicart242Board, any, "Multicart 242"},
    {&fengShenBangBoard, any, "Feng Shen Bang"},
    {&rambo1Board, any, "Tengen RAMBO-1"},
    {&nesEventBoard, any, "NES-EVENT"},
    {&oekaKidsBoard, any, "Oeka Kids"},
    {&multicart226Board, any, "Multicart 226"},
    {&nitraBoard, any, "Nitra (MMC3 by address)"},
    {&sachen8259bBoard, any, "Sachen 8259B"},
    {&sachen8259cBoard, any, "Sachen 8259C"},
    {&sachen8259aBoard, any, "Sachen 8259A"},
    {&sachen150Board, any, "Sachen SA-015"},
    {&sachen243Board, any, "Sachen SA-020A"},
    {&palZzBoard, any, "PAL-ZZ (MMC3 multicart)"},
    {&nesQjBoard, any, "NES-QJ (MMC3 multicart)"},
    {&tengen800037Board, any, "Tengen 800037"},
    {&sachen8259dBoard, any, "Sachen 8259D"},
    {&ntdec2722Board, any, "NTDEC 2722 (FDS conversion)"},
    {&bioMiracleBoard, any, "Bio Miracle (FDS conversion)"},
    {&n32Board, any, "N-32 (FDS conversion)"},
    {&goldenFiveBoard, any, "Camerica Golden Five"},
    {&magicDragon107Board, any, "Magic Dragon"},
    {&hengedianzi177Board, any, "Hengedianzi"},

};

}  // namespace

// An exact submapper beats the fallback row wherever the two stand. If a number has rows for any,
// 1 and 2, submapper 2 gets the third row, while 0 or 3 gets the first. Mapper 32 has a single row
// for any, so submapper 1 still finds that board, which then tests the submapper itself. An
// unknown number gives null, as does one with exact rows only and none that fits; createInstance
// then creates nothing.
const MapperDefinition* findMapper(uintptr_t number, unsigned submapper) {
  const MapperDefinition* anyRow = nullptr;
  for (const BoardRow& row : boards) {
    // The definition keeps the number as an int, so it is widened to compare in the unsigned type
    // the caller uses.
    if (static_cast<uintptr_t>(row.definition->number) != number) continue;
    if (row.submapper == static_cast<int>(submapper)) return row.definition;
    // Only remembered, not returned, because an exact row may still follow: the VRC7 fallback
    // stands before its rows for submappers 1 and 2. Should a number have two fallback rows, the
    // first one counts.
    if (row.submapper == anySubmapper && !anyRow) anyRow = row.definition;
  }
  // Still null when no row fitted.
  return anyRow;
}

// Gives each mapper number once, under the name in its first row, as in "18 Jaleco SS88006". A
// fallback row placed first thus lends its broader name to the whole number.
const char* boardNames() {
  // The lambda runs once, at the first call. The string is never changed afterwards, so the caller
  // may keep the pointer but must not free it.
  static const std::string names = [] {
    std::string text;
    // No mapper has the number -1, so the first row is not skipped.
    int shown = -1;
    for (const BoardRow& row : boards) {
      // Compares only with the number last shown, so rows that share a number must stay next to
      // each other in the table, or that number appears twice.
      if (row.definition->number == shown) continue;
      shown = row.definition->number;
      // Put before each entry but the first, so the text ends without a comma.
      if (!text.empty()) text += ", ";
      // The number becomes a string before the space is added; as an int, 18 + ' ' would be the
      // sum 50.
      text += std::to_string(row.definition->number) + ' ' + row.name;
    }
    return text;
  }();
  return names.c_str();
}

// Gives one line for each row, submapper variants included: number, submapper or "-", then name,
// as in "32 - Irem G-101". Names contain spaces themselves, so a reader should split only at the
// first two.
const char* boardList() {
  static const std::string list = [] {
    // Sorts a copy, since the table is const and boardNames depends on its order.
    std::vector<BoardRow> rows(std::begin(boards), std::end(boards));
    // Rows equal in both number and submapper keep their table order, so the output is the same
    // each time.
    std::stable_sort(rows.begin(), rows.end(), [](const BoardRow& a, const BoardRow& b) {
      // Number decides first and submapper only breaks ties, so the variants of a mapper come out
      // together even if the table had them apart.
      return a.definition->number != b.definition->number
                 ? a.definition->number < b.definition->number
                 : a.submapper < b.submapper;
    });
    std::string text;
    for (const BoardRow& row : rows) {
      text += std::to_string(row.definition->number) + ' ';
      // Both arms become a std::string, so the dash and the digits are appended alike.
      text += row.submapper == anySubmapper ? "-" : std::to_string(row.submapper);
      text += ' ';
      text += row.name;
      text += '\n';
    }
    return text;
  }();
  // Points into the static string, under the same terms as in boardNames.
  return list.c_str();
}
