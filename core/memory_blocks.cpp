/*
 * Creates the machine's memory as named shared blocks and writes a descriptor in front of each
 * block's data. BlockDirectory holds the mappings by slot; createDescribedBlock fills a slot,
 * writes the header through the directory's one shared cursor and notes where the data begins. The
 * create functions then publish those data pointers in memoryAreas and imageInfo. Making a block
 * again releases the old mapping first, so a pointer taken earlier must be fetched anew.
 */
#include "core/memory_blocks.h"

#include <cstdio>
#include <cstring>

#include "cart/image.h"
#include "core/front_end.h"
#include "core/memory_areas.h"

BlockDirectory blockDirectory;
MemoryBlock memoryBlocks[6];

void formatBlockName(char* nameBuffer, WindowHandle ownerWindow, int index) {
  // `nameBuffer` needs room for 192 characters. Owner 0x1A2B with index 4 ends in "00001A2B04", so
  // each slot of a window gets its own name.
  std::snprintf(nameBuffer, 192, "quillmerehold %08X%02X", ownerWindow, index & 255);
}

int BlockDirectory::createBlock(char* nameBuffer, uint32_t size, int index,
                                WindowHandle ownerWindow) {
  index &= 255;
  // The slot's old block goes before the new one is opened, so a failure leaves the slot without a
  // view rather than with the old memory.
  releaseBlock(index);
  formatBlockName(nameBuffer, ownerWindow, index);
  SharedBlock block;
  if (!platform().openSharedBlock(nameBuffer, size, block)) return 1;
  mappingHandles[index] = block;
  names[index] = nameBuffer;
  views[index] = static_cast<uint8_t*>(block.view);
  return 0;
}

void BlockDirectory::releaseBlock(int index) {
  index &= 255;
  // A slot with neither mapping nor view is passed over, which lets releaseAll sweep all 256
  // slots.
  if (mappingHandles[index].fd < 0 && !views[index]) return;
  platform().releaseSharedBlock(names[index], mappingHandles[index]);
  views[index] = nullptr;
  names[index].clear();
}

void BlockDirectory::releaseAll() {
  for (int index = 0; index < 256; ++index) releaseBlock(index);
}

// The put functions don't check for room: `cursor` has to point into a block with enough space
// left.
void BlockDirectory::putByte(uint8_t value) { *cursor++ = value; }

// Low byte first; putInt builds on this, so 0x12345678 is stored as 78 56 34 12.
void BlockDirectory::putShort(uint16_t value) {
  putByte(static_cast<uint8_t>(value));
  putByte(static_cast<uint8_t>(value >> 8));
}

void BlockDirectory::putInt(uint32_t value) {
  putShort(static_cast<uint16_t>(value));
  putShort(static_cast<uint16_t>(value >> 16));
}

void BlockDirectory::putString(const char* text) {
  size_t length = std::strlen(text) + 1;
  std::memcpy(cursor, text, length);
  cursor += length;
}

void BlockDirectory::putPaddedName(const char* text) {
  // Stopping at 127 keeps a closing zero in the 128-byte field, whose fixed width keeps the
  // offsets after it the same for names of any length.
  size_t length = std::min<size_t>(std::strlen(text), 127);
  std::memset(cursor, 0, 128);
  std::memcpy(cursor, text, length);
  cursor += 128;
}

namespace {

enum class BlockKind { rawData, nesTile };

struct BlockLayout {
  int index;
  const char* descriptorName;
  BlockKind kind;
  const char* failureMessage;
};

constexpr BlockLayout ramLayout{blockRam, "2k ram", BlockKind::rawData, "Error creating ram space"};
constexpr BlockLayout wramLayout{blockWram, "8k wram", BlockKind::rawData,
                                 "Error creating wram space"};
constexpr BlockLayout nameTableLayout{blockNameTables, "Name Tables", BlockKind::rawData,
                                      "Error creating ppu NT space"};
constexpr BlockLayout chrRamLayout{blockChrRam, "chrram", BlockKind::nesTile,
                                   "Error creating memory for chrram"};
constexpr BlockLayout prgRomLayout{blockPrgRom, "prgrom", BlockKind::rawData,
                                   "Error creating memory for image"};
constexpr BlockLayout chrRomLayout{blockChrRom, "chrrom", BlockKind::nesTile,
                                   "Error creating memory for chrrom"};

// Creates one block with its descriptor; returns the createBlock result.
int createDescribedBlock(MemoryBlock& block, const BlockLayout& layout, uint32_t dataArea,
                         uint32_t declaredSize) {
  block.index = layout.index;
  // The 256 extra bytes hold the descriptor. Up to the name it takes 1 + 9 + 4 + 2 + 128 = 144
  // bytes, then 8 more for raw data or 11 for tiles, so data begins at 152 or 155.
  int result =
      blockDirectory.createBlock(block.name, dataArea + 256, layout.index, platform().mainWindow());
  if (result != 0) {
    // The slot's former mapping is gone by now, so pointers into it must not stay behind.
    block.start = block.data = block.tileField = nullptr;
    reportError(layout.failureMessage);
    return result;
  }
  BlockDirectory& d = blockDirectory;
  block.start = d.cursor = d.view(layout.index);
  d.putByte(1);
  d.putString(layout.kind == BlockKind::rawData ? "raw data" : "nes tile");
  d.putInt(0xFFFFFFFFu);
  d.putShort(1);
  d.putPaddedName(layout.descriptorName);
  if (layout.kind == BlockKind::rawData) {
    d.putInt(declaredSize);
    d.putInt(0);
    block.tileField = nullptr;
  } else {
    block.tileField = d.cursor;
    d.putShort(0);
    d.putInt(5);
    d.putByte(0);
    d.putInt(declaredSize);
  }
  block.data = d.cursor;
  return 0;
}

int createDescribedBlock(const BlockLayout& layout, uint32_t dataArea, uint32_t declaredSize) {
  return createDescribedBlock(memoryBlocks[layout.index], layout, dataArea, declaredSize);
}

}  // namespace

int createBoardBlock(MemoryBlock& block, int index, const char* descriptorName, uint32_t bytes) {
  const BlockLayout layout{index, descriptorName, BlockKind::rawData,
                           "Error creating memory for the board"};
  return createDescribedBlock(block, layout, bytes, bytes);
}

int createMachineBlocks() {
  if (int result = createDescribedBlock(ramLayout, 2048, 2048)) return result;
  memoryAreas.internalRam = memoryBlocks[blockRam].data;
  // All 64 KB are allocated but only 8 KB declared; setDeclaredSize can change the declared figure
  // later.
  if (int result = createDescribedBlock(wramLayout, 65536, 8192)) return result;
  memoryAreas.workRam = memoryBlocks[blockWram].data;
  if (int result = createDescribedBlock(nameTableLayout, 8192, 4096)) return result;
  memoryAreas.nameTables = memoryBlocks[blockNameTables].data;
  return createChrRamBlock(chrRamSize);
}

int createChrRamBlock(uint32_t bytes) {
  // Cleared before the old block is released, so a failure leaves null and a size of 0.
  memoryAreas.chrRam = memoryAreas.chrRamTileField = nullptr;
  memoryAreas.chrRamBytes = 0;
  if (createDescribedBlock(chrRamLayout, bytes, bytes)) return 2;
  memoryAreas.chrRam = memoryBlocks[blockChrRam].data;
  memoryAreas.chrRamTileField = memoryBlocks[blockChrRam].tileField;
  memoryAreas.chrRamBytes = bytes;
  return 0;
}

void setDeclaredSize(int index, uint32_t bytes) {
  const MemoryBlock& block = memoryBlocks[index];
  // Raw data blocks declare their size right after the 144 bytes before it.
  if (!block.start || block.tileField) return;
  // The size sits at offset 144 and data at 152, hence 8 bytes back. It is written low byte first,
  // as putInt does.
  uint8_t* field = block.data - 8;
  for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(bytes >> (8 * i));
}

int createImageBlocks(uint32_t prgBytes, uint32_t chrBytes) {
  // Both ROM pointers are dropped first. If only the CHR block fails, prgRom stays set and the
  // result is 2.
  imageInfo.prgRom = imageInfo.chrRom = nullptr;
  memoryAreas.chrRomTileField = nullptr;
  if (createDescribedBlock(prgRomLayout, prgBytes, prgBytes)) return 1;
  imageInfo.prgRom = memoryBlocks[blockPrgRom].data;
  if (createDescribedBlock(chrRomLayout, chrBytes, chrBytes)) return 2;
  imageInfo.chrRom = memoryBlocks[blockChrRom].data;
  memoryAreas.chrRomTileField = memoryBlocks[blockChrRom].tileField;
  return 0;
}
