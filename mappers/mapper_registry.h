// The boards the plug-in knows, each as a set of instance entries.
#pragma once

#include <cstdint>

#include "cart/plugin_abi.h"

struct MapperDefinition {
  int number;
  MapperReset reset;
  MapperShutdown shutdown;
  MapperScanlineHook scanlineHook;
  MapperFetchHook fetchHook;
  MapperStateFn saveState;
  MapperStateFn loadState;
};

const MapperDefinition* findMapper(uintptr_t number);

// "0 NROM, 1 MMC1, ...": every board by its mapper number and name.
const char* boardNames();
