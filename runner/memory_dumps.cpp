/*
 * Copies a fixed range of the machine's memory byte by byte into a buffer and saves that as a
 * file.
 */
#include "runner/memory_dumps.h"

#include <cstdint>
#include <vector>

#include "core/machine_interface.h"
#include "core/output_file.h"

namespace {

// `length` bytes of an area from `first` on; zeros where the area has none.
bool dumpArea(const std::string& path, MemoryArea area, uint32_t first, uint32_t length,
              std::string& problem) {
  std::vector<uint8_t> bytes(length);
  for (uint32_t i = 0; i < length; ++i) bytes[i] = peekMemory(area, first + i);
  OutputFile out(path);
  // commit is reached only after a full write; a failure of either one makes the result false.
  const bool written = out.write(bytes.data(), bytes.size()) && out.commit();
  problem = out.problem();
  return written;
}

}  // namespace

bool dumpInternalRam(const std::string& path, std::string& problem) {
  return dumpArea(path, MemoryArea::internalRam, 0, 0x800, problem);
}

bool dumpWorkRamWindow(const std::string& path, std::string& problem) {
  // 0x2000 bytes from 0x6000 end at 0x7FFF.
  return dumpArea(path, MemoryArea::cpu, 0x6000, 0x2000, problem);
}
