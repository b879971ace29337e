/*
 * Keeps one 16-bit set of flags for each PRG-ROM byte while the interpreter runs under the
 * LoggingCpu policy, and writes the array out when the log stops. The policy's hooks receive CPU
 * addresses, which are turned into image offsets through the pages mapped at that moment, so a
 * mark follows the byte rather than the address it was seen at. Starting a log sets up the
 * entries, their count and the file together; stopping writes and clears them.
 */
#include "core/cpu_log.h"

#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cart/image.h"
#include "cart/read_substitution.h"
#include "core/cpu_instructions.h"
#include "core/cpu_run.h"
#include "core/debugger.h"
#include "core/front_end.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/output_file.h"

bool cpuLogActive = false;

namespace {

// One entry per byte of the PRG-ROM image that was loaded when the log started.
std::unique_ptr<uint16_t[]> logEntries;
// Counts entries, not bytes. It is 0 while no log runs, so entryAt then returns null before it
// touches logEntries.
uint32_t logSize = 0;
std::unique_ptr<OutputFile> logFile;

// The entry of the PRG-ROM byte that the CPU sees at a cartridge address, or null.
uint16_t* entryAt(uint32_t address) {
  // Indexed sums arrive unwrapped: $FFF0 + $20 gives $10010, whose access wraps to $0010, outside
  // the cartridge.
  if (address > 0xFFFF) return nullptr;
  const std::optional<uint32_t> position = prgPositionOf(static_cast<uint16_t>(address));
  if (!position || *position >= logSize) return nullptr;
  return &logEntries[*position];
}

void mark(uint32_t address, uint16_t flags) {
  // Flags accumulate: a byte run as an opcode (0x0001) and also read by an absolute load (0x0008)
  // ends as 0x0009.
  if (uint16_t* entry = entryAt(address)) *entry |= flags;
}

bool endsWithSuffix(const std::string& path) {
  const std::string suffix = cpuLogSuffix;
  return path.size() >= suffix.size() &&
         path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void LoggingCpu::markInstruction(uint16_t start, int operandBytes, bool immediate) {
  if (start < 0x8000) return;
  mark(start, cpu6502::opcodeByte);
  const uint16_t operandFlag = immediate ? cpu6502::immediateByte : cpu6502::operandByte;
  for (int i = 1; i <= operandBytes; ++i) mark(static_cast<uint16_t>(start + i), operandFlag);
}

void LoggingCpu::markData(uint32_t effectiveAddress, uint16_t flags) { mark(effectiveAddress, flags); }

void LoggingCpu::markTarget(uint16_t target, uint16_t flag) { mark(target, flag); }

std::optional<uint32_t> prgPositionOf(uint16_t address) {
  if (address < 0x8000 || !imageInfo.prgRom) return std::nullopt;
  // For $C123 this takes page 24 and offset $123; if that page shows the image from $4000 on, the
  // position is $4123.
  const uintptr_t byte =
      reinterpret_cast<uintptr_t>(mappedReadPage(address >> 11) + (address & 0x7FF));
  const uintptr_t rom = reinterpret_cast<uintptr_t>(imageInfo.prgRom);
  // The first test must precede the subtraction, which is unsigned and would wrap for a page
  // mapped below the image.
  if (byte < rom || byte - rom >= static_cast<uintptr_t>(imageInfo.prgBanks) * 16384)
    return std::nullopt;
  return static_cast<uint32_t>(byte - rom);
}

uint16_t cpuLogFlagsAt(uint16_t address) {
  const uint16_t* entry = logEntries ? entryAt(address) : nullptr;
  return entry ? *entry : 0;
}

void executeOpcodeLogged(uint8_t opcode) { cpu6502::executeAt<LoggingCpu>(opcode); }

void runCpuCyclesLogged(uint32_t cycles) { cpu6502::runUntilTarget<LoggingCpu>(cycles); }

bool runCpuCyclesLoggedWatched(uint32_t cycles) {
  return cpu6502::runUntilTargetWatched<LoggingCpu, watchedStopBefore>(cycles);
}

void startCpuLog(std::string path) {
  if (!machine.imageLoaded) return;
  if (!endsWithSuffix(path)) path += cpuLogSuffix;
  // Must come before logFile and logSize are replaced, since the running log is written with its
  // own.
  stopCpuLog();
  // Written beside the target and renamed over it at the stop, so a failed
  // write keeps any earlier log; when it cannot be created the log still runs.
  logFile = std::make_unique<OutputFile>(path);
  if (!logFile->isOpen()) logFile.reset();
  logSize = static_cast<uint32_t>(imageInfo.prgBanks) * 16384;
  // make_unique zeroes the array, so every byte starts unmarked.
  logEntries = std::make_unique<uint16_t[]>(logSize);
  cpuLogActive = true;
}

void stopCpuLog() {
  if (logEntries) {
    if (logFile) {
      // The file holds little-endian words; swapping in place is fine because the entries are
      // dropped right after.
      if constexpr (std::endian::native == std::endian::big) {
        for (uint32_t i = 0; i < logSize; ++i)
          logEntries[i] = static_cast<uint16_t>(logEntries[i] << 8 | logEntries[i] >> 8);
      }
      if (logFile->write(logEntries.get(), static_cast<size_t>(logSize) * 2)) logFile->commit();
    }
    logEntries.reset();
    logSize = 0;
  }
  logFile.reset();
  cpuLogActive = false;
}
