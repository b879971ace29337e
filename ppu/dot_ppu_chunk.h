// The dot PPU's part of a state: everything it keeps beyond the classic
// sections (its own record and the status register's flags), as the
// optional "DPPU" chunk after the state's fixed sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr char dotPpuChunkTag[] = "DPPU";

std::vector<uint8_t> saveDotPpuChunk();
// Whether the bytes are a chunk this machine can take: the right size and
// version, the TV system it runs, and every field in range.
bool checkDotPpuChunk(const uint8_t* bytes, size_t size);
// Takes a chunk that passed the check.
void loadDotPpuChunk(const uint8_t* bytes, size_t size);
