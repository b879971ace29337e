// The named shared-memory blocks that hold all of the machine's memory, each
// with a descriptor that tells the companion editor what it holds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

class BlockDirectory {
 public:
  BlockDirectory() = default;
  ~BlockDirectory() { releaseAll(); }
  BlockDirectory(const BlockDirectory&) = delete;
  BlockDirectory& operator=(const BlockDirectory&) = delete;

  // 0 success, 1 the mapping could not be created, 2 the view could not be mapped.
  int createBlock(char* nameBuffer, uint32_t size, int index, WindowHandle ownerWindow);
  void releaseBlock(int index);
  void releaseAll();
  bool exists(int index) const { return views[index & 255] != nullptr; }
  uint8_t* view(int index) const { return views[index & 255]; }

  void putByte(uint8_t value);
  void putShort(uint16_t value);
  void putInt(uint32_t value);
  void putString(const char* text);
  void putPaddedName(const char* text);

  SharedBlock mappingHandles[256];
  uint8_t* views[256] = {};
  std::string names[256];
  uint8_t* cursor = nullptr;
};

struct MemoryBlock {
  int index = 0;
  char name[192] = {};
  uint8_t* start = nullptr;
  uint8_t* data = nullptr;
  uint8_t* tileField = nullptr;  // "nes tile" blocks: the tile-count field
};

enum BlockIndex {
  blockRam = 0,
  blockWram = 1,
  blockPrgRom = 2,
  blockChrRom = 3,
  blockChrRam = 4,
  blockNameTables = 5
};

extern BlockDirectory blockDirectory;
extern MemoryBlock memoryBlocks[6];  // by block index

void formatBlockName(char* nameBuffer, WindowHandle ownerWindow, int index);
int createMachineBlocks();
int createImageBlocks(uint32_t prgBytes, uint32_t chrBytes);
// Replaces the "chrram" block by one of `bytes` (an image may carry more than
// the 16 KB made at start-up); 0, or 2 after reporting the failure.
int createChrRamBlock(uint32_t bytes);
// A "raw data" block of a cartridge board's own memory at `index` (past the
// machine's six); 0, or the createBlock result after reporting the failure.
int createBoardBlock(MemoryBlock& block, int index, const char* descriptorName, uint32_t bytes);
// The data size a "raw data" block declares to the companion editor.
void setDeclaredSize(int index, uint32_t bytes);
