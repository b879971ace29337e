// Loading the mapper plug-in and the one mapper instance of the loaded image.
#pragma once

#include <cstdint>
#include <string>

#include "cart/plugin_abi.h"

struct MapperPlugin {
  void* library = nullptr;
  uintptr_t* mapperLibrary = nullptr;
  uintptr_t* instance = nullptr;  // the current image's mapper, or null
};

extern MapperPlugin mapperPlugin;

// A board the host has built in (the music player's), used in place of the
// plug-in's boards while it is set: its instance table and its extension.
struct BoardExtension;
struct BuiltInBoard {
  uintptr_t* instance = nullptr;
  const BoardExtension* extension = nullptr;
};
void useBuiltInBoard(const BuiltInBoard* board);
const BuiltInBoard* builtInBoard();

int loadMapperPlugin();
bool createMapperInstance(uint16_t mapperNumber);
void shutdownMapperInstance();  // `shutdown` when present, then forget the instance
void shutdownCore();
// The boards the loaded plug-in names through its optional "Board_Names"
// export; "" when it names none.
std::string mapperBoardNames();

// The instance's entries, or null when it has none.
template <typename Fn>
Fn instanceEntry(int entry) {
  return mapperPlugin.instance ? reinterpret_cast<Fn>(mapperPlugin.instance[entry]) : nullptr;
}
