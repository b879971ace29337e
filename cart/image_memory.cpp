/*
 * Measures the ROM data from the mapped size of its memory block, and moves the page tables off
 * those blocks. Both jobs rest on comparing addresses with a block's view, as integers, since the
 * pointers may belong to unrelated memory. Call detachImageMemory while the blocks still exist,
 * because it recognises their pages by address.
 */
#include "cart/image_memory.h"

#include <algorithm>
#include <cstdint>

#include "cart/image.h"
#include "cart/read_substitution.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "ppu/ppu_state.h"

namespace {

// Image blocks are created with 256 bytes of room for their descriptor
// before the data area.
constexpr size_t descriptorRoom = 256;

// The data area of a block as the mapping holds it, or 0 when `data` is not that area.
size_t blockDataBytes(int index, const uint8_t* data) {
  if (!data || !blockDirectory.exists(index) || data != memoryBlocks[index].data) return 0;
  auto view = reinterpret_cast<uintptr_t>(blockDirectory.view(index));
  auto start = reinterpret_cast<uintptr_t>(data);
  size_t mapped = blockDirectory.mappingHandles[index].size;
  if (start < view || start - view > mapped || mapped < descriptorRoom) return 0;
  // The smaller bound wins, so the result never runs past the mapping. With 33,024 bytes mapped
  // and data at offset 256, both give 32,768; at offset 512, the second gives 32,512.
  return std::min(mapped - descriptorRoom, mapped - (start - view));
}

bool inBlock(const uint8_t* pointer, int index) {
  if (!pointer || !blockDirectory.exists(index)) return false;
  auto view = reinterpret_cast<uintptr_t>(blockDirectory.view(index));
  auto address = reinterpret_cast<uintptr_t>(pointer);
  return address >= view && address - view < blockDirectory.mappingHandles[index].size;
}

bool inImageBlocks(const uint8_t* pointer) {
  return inBlock(pointer, blockPrgRom) || inBlock(pointer, blockChrRom);
}

}  // namespace

size_t prgRomBytes() { return blockDataBytes(blockPrgRom, imageInfo.prgRom); }
size_t chrRomBytes() { return blockDataBytes(blockChrRom, imageInfo.chrRom); }

void detachImageMemory() {
  // Windows 16 to 31 are parked whatever they show; lower ones only when they point into an image
  // block, so other mappings there survive. Windows 8 to 15 get their own 2 KB of the open bus
  // table: window 10 reads from offset 4096.
  for (int window = 0; window < 32; ++window) {
    bool cartridgeWindow = window >= 16;
    if (cartridgeWindow || inImageBlocks(machine.writePages[window]))
      machine.writePages[window] = machine.dummyPage;
    if (cartridgeWindow || inImageBlocks(machine.readPages[window])) {
      setCpuReadWindow(window, window >= 8 && window < 16
                                   ? machine.openBusTable + (window - 8) * 2048
                                   : machine.dummyPage);
    }
  }
  for (int page = 0; page < 16; ++page) {
    // Without CHR RAM, the pages alternate between two 1 KB halves of the dummy page.
    uint8_t* safe = memoryAreas.chrRam ? memoryAreas.chrRam + page * 1024
                                       : machine.dummyPage + (page & 1) * 1024;
    ppu.chrPages[page] = safe;
    ppu.chrWritePages[page] = safe;
  }
}
