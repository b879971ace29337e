/*
 * Draws into an array of one-byte colour numbers, row after row, and copies it enlarged to a
 * dialog's picture at the end. The drawing methods place their pixels through set, which clips, so
 * a shape may reach past the edges. Pattern rows are read from the PPU's current CHR pages, so a
 * picture shows the banks mapped at the moment of drawing.
 */
#include "tools/colour_canvas.h"

#include "ppu/ppu_pictures.h"
#include "ppu/ppu_state.h"

namespace {

// The digits 0-F, 3 x 5 pixels each: a row a byte, its three low bits left to right.
constexpr uint8_t digitRows[16][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {7, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
    {7, 4, 4, 4, 7}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
};

}  // namespace

// Bits 10-12 pick one of eight 1 KB pages: $1234 is byte $234 of page 4. Higher bits are ignored,
// so $2000 reads like $0000.
uint8_t patternByte(uint16_t address) {
  const uint8_t* page = ppu.chrPages[(address >> 10) & 7];
  return page ? page[address & 0x3FF] : 0;
}

ColourCanvas::ColourCanvas(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void ColourCanvas::set(int x, int y, uint8_t colour) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_)
    pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

void ColourCanvas::fill(int x, int y, int width, int height, uint8_t colour) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) set(column, row, colour);
}

void ColourCanvas::outline(int x, int y, int width, int height, uint8_t colour) {
  for (int i = 0; i < width; ++i) {
    set(x + i, y, colour);
    set(x + i, y + height - 1, colour);
  }
  for (int i = 0; i < height; ++i) {
    set(x, y + i, colour);
    set(x + width - 1, y + i, colour);
  }
}

void ColourCanvas::patternRow(int x, int y, uint16_t row, const uint8_t (&colours)[4],
                              bool flipped) {
  // A tile's two bit planes lie eight bytes apart. High bit 1 with low bit 0 gives pixel value 2.
  const uint8_t low = patternByte(row), high = patternByte(static_cast<uint16_t>(row + 8));
  for (int k = 0; k < 8; ++k) {
    const int bit = flipped ? k : 7 - k;
    const int value = (((high >> bit) & 1) << 1) | ((low >> bit) & 1);
    if (value) set(x + k, y, colours[value]);
  }
}

void ColourCanvas::hexByte(int x, int y, uint8_t value, uint8_t colour) {
  for (int digit = 0; digit < 2; ++digit) {
    // The high digit comes first; digits stand four pixels apart, three drawn and one left as a
    // gap.
    const uint8_t(&rows)[5] = digitRows[digit == 0 ? value >> 4 : value & 15];
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 3; ++column)
        if ((rows[row] >> (2 - column)) & 1) set(x + digit * 4 + column, y + row, colour);
  }
}

void ColourCanvas::show(Dialog& dialog, int view, int zoom) const {
  drawColourNumbers(dialog.pictureImage(view, width_ * zoom, height_ * zoom), pixels_.data(),
                    width_, height_, zoom);
  dialog.updatePicture(view);
}
