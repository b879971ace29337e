// Save states: ten slots per image.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The failing section of a state file, by the code its step returns.
enum StateError : int {
  errorRam = 10,
  errorCpuRegisters = 11,
  errorPpuRegisters = 20,
  errorSpriteRam = 21,
  errorPalette = 22,
  errorInputRegisters = 40,
  errorWramSize = 50,
  errorWram = 51,
  errorMemoryFlags = 52,
  errorNameTable0 = 53,
  errorNameTable1 = 54,
  errorChrRam = 55,
  errorApu = 60,
  errorMapper = 70,
  error71 = 71,  // codes no section returns; they keep their own messages
  error72 = 72,
  errorChunks = 73,       // the optional chunks do not split into whole chunks
  errorBoard = 74,        // the "BRDX" chunk is not the running board's
  errorChecksum = 80,     // the file's bytes are not those that were written
  errorOtherImage = 81,   // the state's image CRCs are not those of the image loaded
  errorOtherTiming = 82,  // the state belongs to the other timing model
  errorDotPpu = 83,       // the exact model's PPU chunk is missing or damaged
  errorMusic = 85,        // the "NSFP" chunk is missing or not the music file's
  errorFileWrite = 90,    // the disk (or the file size limit) is full
};

// Far more than the largest state (64 KB of work RAM, every memory, the APU text).
constexpr size_t largestStateBytes = 256 * 1024;

// What loading a slot came to.
enum class StateLoad { loaded, missing, failed };

// Both report what went wrong themselves.
bool saveState();
StateLoad loadState();
// The file of the current slot for the current image.
std::string stateFilePath();
int writeState(std::FILE* file);
// All or nothing: the whole file is read and checked before any of it reaches
// the machine, so on any error the machine stays exactly as it was.
int readState(std::FILE* file);
void reportStateError(int code);
// Temporary files of state saves that a killed run left in states/.
void removeLeftoverStateFiles();
