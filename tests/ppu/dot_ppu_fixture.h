// The dot PPU on its own: pattern and name-table memory in local buffers, a
// colour table whose entries name their index, and helpers that run it to a
// given dot and touch its registers there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cart/plugin_abi.h"

class DotPpuTest : public ::testing::Test {
 protected:
  static constexpr int pitch = 260;  // pixels per row, wider than the picture

  void SetUp() override;
  void TearDown() override;

  // Powers the PPU up on the TV system given (0 NTSC, 1 PAL).
  void powerUp(int tvSystem);
  // Runs until dot `dot` of line `line` has run (the next time it comes).
  void runUntilDone(int line, int dot);
  // Runs past the reset period, to line 0 dot 0 of the second frame, so
  // that every register takes writes.
  void passResetPeriod();
  uint8_t read(uint16_t address);
  void write(uint16_t address, uint8_t value);
  void setAddress(uint16_t address);  // two $2006 writes, and the dots until v has it

  void setTile(int half, int tile, uint8_t low, uint8_t high);
  void fillScreen(int screen, uint8_t tile, uint8_t attribute = 0);
  void setSprite(int n, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x);
  void hideAllSprites();

  // The palette index (0-31) a pixel of the frame shows, -1 for anything else.
  int indexAt(int line, int x) const;
  std::vector<int> rowIndices(int line) const;

  uint32_t table32[512];
  uint8_t chr[8192];
  uint8_t nameTables[4096];
  uintptr_t instance[instanceWordCount] = {};
  std::vector<uint32_t> frame;
  int dotTicks = 4;

 private:
  uint32_t* savedTable32 = nullptr;
  uint16_t* savedTable16 = nullptr;
  uintptr_t* savedInstance = nullptr;
  uint8_t savedStatus = 0;
  bool savedClip = false;
};
