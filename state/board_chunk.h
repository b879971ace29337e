// The "BRDX" chunk: what a board keeps beyond the 128-byte mapper block: the
// CHR RAM past the 8 KB the fixed sections hold, the board's own memory
// blocks, and the state its extension saves, of any size.
#pragma once

#include "state/state_chunks.h"

bool saveBoardChunk(std::vector<uint8_t>& out);
bool checkBoardChunk(ChunkBytes bytes);
void loadBoardChunk(ChunkBytes bytes);
// A state without the chunk had nothing past 8 KB of CHR RAM.
void boardChunkAbsent();
