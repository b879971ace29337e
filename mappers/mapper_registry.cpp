#include "mappers/mapper_registry.h"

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
const MapperDefinition* const boards[] = {
    &nromBoard,         &mmc1Board,      &uxromBoard,        &cnromBoard,       &mmc3Board,
    &axromBoard,        &mmc2Board,      &mmc4Board,         &colorDreamsBoard, &action53Board,
    &bnromNina001Board, &gxromBoard,     &camerica71Board,   &nina0306Board,    &jaleco87Board,
    &jaleco140Board,    &uxrom180Board,  &sunsoft1Board,     &cnrom185Board,    &camerica232Board,
    &txsromBoard,       &tqromBoard,     &namco108Board,     &un1romBoard,      &cpromBoard,
    &bxrom241Board,     &sachen146Board, &multicart113Board, &bandai70Board,    &bandai152Board,
    &sunsoft89Board,    &sunsoft93Board};
}

const MapperDefinition* findMapper(uintptr_t number) {
  for (const MapperDefinition* board : boards)
    if (static_cast<uintptr_t>(board->number) == number) return board;
  return nullptr;
}
