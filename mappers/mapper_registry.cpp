#include "mappers/mapper_registry.h"

extern const MapperDefinition nromBoard;
extern const MapperDefinition uxromBoard;
extern const MapperDefinition cnromBoard;
extern const MapperDefinition axromBoard;

namespace {
const MapperDefinition* const boards[] = {&nromBoard, &uxromBoard, &cnromBoard, &axromBoard};
}

const MapperDefinition* findMapper(uintptr_t number) {
  for (const MapperDefinition* board : boards)
    if (static_cast<uintptr_t>(board->number) == number) return board;
  return nullptr;
}
