// A picture drawn in colour numbers (0-63 of the master palette) before it
// goes to a view: tiles from pattern memory, outlines, small hex digits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

class ColourCanvas {
 public:
  ColourCanvas(int width, int height, uint8_t fill);
  int width() const { return width_; }
  int height() const { return height_; }

  void set(int x, int y, uint8_t colour);
  void fill(int x, int y, int width, int height, uint8_t colour);
  // A one-pixel frame around the rectangle; what lies outside is left out.
  void outline(int x, int y, int width, int height, uint8_t colour);
  // Eight pixels of a tile row at pattern address `row`, pixel value 0 left
  // out: colours[1..3] for the others.
  void patternRow(int x, int y, uint16_t row, const uint8_t (&colours)[4], bool flipped);
  // Two hexadecimal digits of 3 x 5 pixels at (x, y).
  void hexByte(int x, int y, uint8_t value, uint8_t colour);

  // Into the view, each pixel a square of zoom x zoom.
  void show(Dialog& dialog, int view, int zoom) const;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// The byte of pattern memory (CHR) the PPU sees at an address below $2000; 0 unmapped.
uint8_t patternByte(uint16_t address);
