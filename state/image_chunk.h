// The "IMGC" chunk: the CRC-32 of the image's PRG ROM and of its CHR ROM, so
// that a state of one image is never loaded into another that shares its name.
#pragma once

#include "state/state_chunks.h"

bool saveImageChunk(std::vector<uint8_t>& out);
// True when the state was saved from the image loaded now.
bool checkImageChunk(ChunkBytes bytes);
