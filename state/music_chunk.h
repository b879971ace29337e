// "NSFP": the state of a music file's run, so that a state resumes the song:
// the player's song and time, then the player board's banks, chips and
// memory. Only a music file's states have it, and they cannot load without it.
#pragma once

#include "state/state_chunks.h"

bool saveMusicChunk(std::vector<uint8_t>& out);
bool checkMusicChunk(ChunkBytes bytes);
void loadMusicChunk(ChunkBytes bytes);
bool musicChunkMayBeAbsent();
