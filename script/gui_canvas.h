// What scripts draw over the picture: a 256 x 240 image with an alpha channel,
// cleared every frame, and the drawing operations of the gui functions.
// It never touches the emulated picture; the desktop shows it over the
// picture and the runner may blend it into a screenshot.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// 0xRRGGBBAA, as scripts write colours.
using Rgba = uint32_t;

class GuiCanvas {
 public:
  static constexpr int width = 256;
  static constexpr int height = 240;

  GuiCanvas();
  void clear();
  bool empty() const { return empty_; }

  void pixel(int x, int y, Rgba colour);
  void line(int x1, int y1, int x2, int y2, Rgba colour);
  // Corners in any order, both included.
  void box(int x1, int y1, int x2, int y2, Rgba fill, Rgba outline);
  // Text in a 5 x 7 font on cells 6 pixels wide and 9 high, each line on its
  // background; '\n' starts a new line.
  void text(int x, int y, std::string_view text, Rgba foreground, Rgba background);

  // Pixels 0xAARRGGBB, row by row, alpha not premultiplied.
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  // Draws the canvas over a picture of 0x00RRGGBB pixels of the same size.
  void blendOnto(std::vector<uint32_t>& picture) const;

 private:
  std::vector<uint32_t> pixels_;
  bool empty_ = true;
};

// "#RRGGBB", "#RRGGBBAA" or a colour name ("white", "red", ...); false when
// the text is none of these.
bool parseColour(std::string_view text, Rgba& out);
