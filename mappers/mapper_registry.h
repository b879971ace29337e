// The boards the plug-in knows, each as a set of instance entries.
#pragma once

#include <cstdint>
#include <string>

#include "cart/plugin_abi.h"
#include "cart/plugin_extension.h"

struct MapperDefinition {
  int number;
  MapperReset reset;
  MapperShutdown shutdown = nullptr;
  MapperScanlineHook scanlineHook = nullptr;
  MapperFetchHook fetchHook = nullptr;
  MapperStateFn saveState = nullptr;  // the 128-byte state of a board that fits it
  MapperStateFn loadState = nullptr;
  // A CPU-cycle clock, PPU address listener, sound or a larger state.
  const BoardExtension* extension = nullptr;
  // The battery file's size; null: the header's battery RAM.
  uintptr_t (*batteryBytes)() = nullptr;
  // Called when an instance is made for an image, before the host reads the
  // extension: a board whose extension depends on the image sets it here.
  void (*created)() = nullptr;
  // The CHR RAM the board carries when an iNES 1 header cannot say (past
  // the host's usual 16 KB); 0 for none more.
  uint32_t chrRamBytes = 0;
};

// Any submapper.
constexpr int anySubmapper = -1;

// The board of a mapper number and submapper: the row of that submapper, else
// the number's row for any submapper; null when there is none.
const MapperDefinition* findMapper(uintptr_t number, unsigned submapper);

// "0 NROM, 1 MMC1, ...": every board by its mapper number and name.
const char* boardNames();
// One line per row: "number submapper name" ("-" for any submapper).
const char* boardList();
