// The exact timing model's chunks: "TIME", its own state (the CPU's cycle
// and interrupt inputs, the data bus, the DMA unit, the sound unit's frame
// counter), and "DPPU", the dot PPU's. Only the exact machine writes them, so
// a classic state is a state without them; a state of the other model does
// not load.
#pragma once

#include "state/state_chunks.h"

bool saveTimingChunk(std::vector<uint8_t>& out);
bool checkTimingChunk(ChunkBytes bytes);
// Loads what the last successful check read.
void loadTimingChunk(ChunkBytes bytes);
// A state without the chunks is one of the classic machine.
bool timingChunkMayBeAbsent();

bool saveDotPpuStateChunk(std::vector<uint8_t>& out);
bool checkDotPpuStateChunk(ChunkBytes bytes);
void loadDotPpuStateChunk(ChunkBytes bytes);
