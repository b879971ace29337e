// The cartridge a music file plays on, built into the host in place of a
// plug-in board: the program in 4 KB banks at $8000-$FFFF switched through
// $5FF8-$5FFF, RAM at $6000-$7FFF (an FDS file has RAM from $6000 to $FFFF,
// loaded from the banks $5FF6-$5FFF name), the sound chips the file asks
// for at their registers, the player's program at $4100 and its play timer.
#pragma once

#include <cstdint>
#include <vector>

#include "nsf/nsf_file.h"

struct MusicStart {
  const MusicFile* music = nullptr;
  int song = 1;  // 1 up
  // Told at every reset of the machine (a song starting anew).
  void (*started)() = nullptr;
};

// The board for `start` is the one the next hard reset makes; null puts the
// plug-in's boards back.
void useMusicBoard(const MusicStart* start);

// ---- what the player shows ----
// The level of each of the board's chips' output now, in its own steps
// (0 for a chip the file does not use), by MusicChip bit order.
struct ChipLevels {
  int32_t levels[6] = {};
};
ChipLevels musicChipLevels();
// The loudest each chip's output was (as a distance from 0) since the last
// time this was asked: what a meter shows of a wave, however its steps fall
// against the frames.
ChipLevels musicChipPeaks();
// Whether a chip's output changed since the last time this was asked.
bool musicChipsChanged();

// ---- the state ----
// The board's fields and the memory it keeps besides work RAM's first 8 KB.
std::vector<uint8_t> saveMusicBoard();
// Whether `bytes` is a state of the running board, and then takes it.
bool musicBoardStateFits(const uint8_t* bytes, size_t size);
void loadMusicBoard(const uint8_t* bytes, size_t size);
