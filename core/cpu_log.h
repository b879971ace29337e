// The code and data map of the PRG ROM collected while the game runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

extern bool cpuLogActive;

constexpr const char* cpuLogSuffix = ".cpuLog.orv";

// Starts the log into `path` (the suffix added when it lacks it), after
// writing the running one; nothing without an image.
void startCpuLog(std::string path);
void stopCpuLog();
void executeOpcodeLogged(uint8_t opcode);

// The log's policy for an interpreter (see cpu_instructions.h): it marks
// the bytes an instruction touches.
struct LoggingCpu {
  static constexpr bool logging = true;
  static constexpr bool skipsWaitLoops = false;
  static constexpr bool keepsEffectiveAddress = true;
  // The log is slow anyway; it always tells the observers.
  static constexpr bool observing = true;
  static constexpr bool observesReads = true;
  static void markInstruction(uint16_t start, int operandBytes, bool immediate);
  static void markData(uint32_t effectiveAddress, uint16_t flags);
  static void markTarget(uint16_t target, uint16_t flag);
};

// The position in the PRG-ROM image of the byte that the CPU sees at a
// cartridge address ($8000-$FFFF), when the byte lies in the image.
std::optional<uint32_t> prgPositionOf(uint16_t address);
// What the running log knows of the byte at a CPU address; 0 without a log.
uint16_t cpuLogFlagsAt(uint16_t address);
