// A count of whatever may have changed the bytes the CPU reads: CPU writes,
// stack pushes, new mappings, resets and state loads, whatever ran between
// two frames. Wait loops kept by the interpreter look at their bytes again
// when it has moved. It only ever grows, whatever replaces the machine's
// records.
#pragma once

#include <cstdint>

extern uint32_t memoryChanges;

[[gnu::always_inline]] inline void noteMemoryChanged() { ++memoryChanges; }
