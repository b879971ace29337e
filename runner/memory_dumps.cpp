#include "runner/memory_dumps.h"

#include <cstdint>
#include <vector>

#include "core/machine_interface.h"
#include "core/replacement_file.h"

namespace {

// `length` bytes of an area from `first` on; zeros where the area has none.
bool dumpArea(const std::string& path, MemoryArea area, uint32_t first, uint32_t length) {
  std::vector<uint8_t> bytes(length);
  for (uint32_t i = 0; i < length; ++i) bytes[i] = peekMemory(area, first + i);
  ReplacementFile out(path);
  return out.write(bytes.data(), bytes.size()) && out.commit();
}

}  // namespace

bool dumpInternalRam(const std::string& path) {
  return dumpArea(path, MemoryArea::internalRam, 0, 0x800);
}

bool dumpWorkRamWindow(const std::string& path) {
  return dumpArea(path, MemoryArea::cpu, 0x6000, 0x2000);
}
