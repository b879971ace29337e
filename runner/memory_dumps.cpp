/*
 * Copies parts of the machine's memory into fixed-size buffers and writes each as one file,
 * reporting success only when both the write and the commit worked.
 */
#include "runner/memory_dumps.h"

#include <cstdint>
#include <cstring>

#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/replacement_file.h"

namespace {

bool writeBytes(const std::string& path, const uint8_t* bytes, size_t size) {
  ReplacementFile out(path);
  return out.write(bytes, size) && out.commit();
}

}  // namespace

bool dumpInternalRam(const std::string& path) {
  // Zeroed first, so the file has its full size even when the area is absent.
  uint8_t ram[internalRamSize] = {};
  if (memoryAreas.internalRam) std::memcpy(ram, memoryAreas.internalRam, sizeof ram);
  return writeBytes(path, ram, sizeof ram);
}

bool dumpWorkRamWindow(const std::string& path) {
  constexpr int windowSize = 2048;
  // 0x6000 / 2048 is 12, so pages 12 to 15 are copied; a page without a pointer stays zero.
  constexpr int firstWindow = 0x6000 / windowSize;
  uint8_t window[0x2000] = {};
  for (int i = 0; i < 4; ++i) {
    const uint8_t* page = machine.readPages[firstWindow + i];
    if (page) std::memcpy(window + i * windowSize, page, windowSize);
  }
  return writeBytes(path, window, sizeof window);
}
