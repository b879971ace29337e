// The "TIME" chunk: the exact timing model's own state (the CPU's cycle and
// interrupt inputs, the data bus, the DMA unit, the sound unit's frame
// counter). Only the exact machine writes it, so a classic state is a state
// without it; a state of the other model does not load.
#pragma once

#include "state/state_chunks.h"

bool saveTimingChunk(std::vector<uint8_t>& out);
bool checkTimingChunk(ChunkBytes bytes);
// Loads what the last successful check read.
void loadTimingChunk(ChunkBytes bytes);
// A state without the chunk is one of the classic machine.
bool timingChunkMayBeAbsent();
