/*
 * Gathers the board definitions made in the mapper sources into one table that serves both lookups
 * by number and the printable list. A new board needs a declaration here and a row in the table;
 * without the row it can be neither created nor listed.
 */
#include "mappers/mapper_registry.h"

#include <string>

// These repeat extern because a namespace-scope const is otherwise local to its source; the
// definitions carry it too.
extern const MapperDefinition nromBoard, uxromBoard, cnromBoard, axromBoard, uxrom180Board,
    cnrom185Board;
extern const MapperDefinition mmc1Board, mmc3Board, txsromBoard, tqromBoard, namco108Board,
    mmc2Board, mmc4Board;
extern const MapperDefinition colorDreamsBoard, gxromBoard, jaleco87Board, jaleco140Board,
    sunsoft1Board, nina0306Board, bnromNina001Board, camerica71Board, camerica232Board,
    action53Board;
extern const MapperDefinition un1romBoard, cpromBoard, bxrom241Board, sachen146Board,
    multicart113Board, bandai70Board, bandai152Board, sunsoft89Board, sunsoft93Board;

namespace {

struct NamedBoard {
  // The number is read through this pointer, so table and definition cannot disagree.
  const MapperDefinition* definition;
  const char* name;
};

// By mapper number.
const NamedBoard boards[] = {
    {&nromBoard, "NROM"},
    {&mmc1Board, "MMC1"},
    {&uxromBoard, "UxROM"},
    {&cnromBoard, "CNROM"},
    {&mmc3Board, "MMC3/MMC6"},
    {&axromBoard, "AxROM"},
    {&mmc2Board, "MMC2"},
    {&mmc4Board, "MMC4"},
    {&colorDreamsBoard, "Color Dreams"},
    {&cpromBoard, "CPROM"},
    {&action53Board, "Action 53"},
    {&bnromNina001Board, "BNROM/NINA-001"},
    {&gxromBoard, "GxROM"},
    {&bandai70Board, "Bandai"},
    {&camerica71Board, "Camerica BF909x"},
    {&nina0306Board, "NINA-03/06"},
    {&jaleco87Board, "Jaleco"},
    {&sunsoft89Board, "Sunsoft-2"},
    {&sunsoft93Board, "Sunsoft-2"},
    {&un1romBoard, "UN1ROM"},
    {&multicart113Board, "NINA multicart"},
    {&txsromBoard, "TxSROM"},
    {&tqromBoard, "TQROM"},
    {&jaleco140Board, "Jaleco"},
    {&sachen146Board, "Sachen"},
    {&bandai152Board, "Bandai"},
    {&uxrom180Board, "UxROM"},
    {&sunsoft1Board, "Sunsoft-1"},
    {&cnrom185Board, "CNROM (protected)"},
    {&namco108Board, "Namco 108"},
    {&camerica232Board, "Camerica BF9096"},
    {&bxrom241Board, "BxROM"},
};

}  // namespace

const MapperDefinition* findMapper(uintptr_t number) {
  // Widening the board's number instead of narrowing the request keeps an oversized request from
  // matching by truncation.
  for (const NamedBoard& board : boards)
    if (static_cast<uintptr_t>(board.definition->number) == number) return board.definition;
  // createInstance passes this null on as its own result.
  return nullptr;
}

const char* boardNames() {
  // Built on the first call and kept, so the returned pointer outlives the call.
  static const std::string names = [] {
    std::string text;
    for (const NamedBoard& board : boards) {
      // Empty only before the first board, so no separator leads or trails.
      if (!text.empty()) text += ", ";
      text += std::to_string(board.definition->number) + ' ' + board.name;
    }
    return text;
  }();
  return names.c_str();
}
