// The optional chunks that follow a state's fixed sections and mapper block,
// before its checksum section: a 4-byte ASCII tag, a 32-bit little-endian
// length and that many bytes each. A reader skips tags it does not know, and
// a state without a chunk loads that chunk's `absent` instead.
//
// A new kind of chunk is one row of the table in state_chunks.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using ChunkBytes = std::span<const uint8_t>;

struct StateChunkKind {
  char tag[4];
  // Appends the chunk's bytes to `out`; false leaves the chunk out of the state.
  bool (*save)(std::vector<uint8_t>& out);
  // Whether `bytes` can be loaded. Every chunk is checked before any part of
  // the state reaches the machine, so `load` cannot fail.
  bool (*check)(ChunkBytes bytes);
  void (*load)(ChunkBytes bytes);
  // Called in place of `load` for a state without the chunk; may be null.
  void (*absent)();
  // The code readState returns when `check` refuses, and its message.
  int errorCode;
  const char* message;
  // Whether a state without the chunk may load; null when it always may.
  bool (*mayBeAbsent)() = nullptr;
};

std::span<const StateChunkKind> stateChunkKinds();

// Where each kind's chunk lies in a state's bytes, in the order of the table.
struct FoundChunk {
  bool present = false;
  ChunkBytes bytes;
};
using StagedChunks = std::vector<FoundChunk>;

// Appends every chunk that its kind saves; false when a kind's bytes do not
// fit a chunk.
bool appendStateChunks(std::vector<uint8_t>& out);
// Splits `region` into chunks and checks each known one; 0, or the error
// code of the first failure (a malformed region gives errorChunks).
int stageStateChunks(ChunkBytes region, StagedChunks& staged);
// Whether `region` splits into whole chunks.
bool chunksParse(ChunkBytes region);
void applyStateChunks(const StagedChunks& staged);
// The message for a code that a chunk kind returns, or null.
const char* stateChunkMessage(int code);
