/*
 * Draws script graphics into a canvas of its own and later lays that over a finished picture.
 * Lines, boxes and text all end in pixel(), which clips to the canvas and blends with what was
 * drawn before, so callers may pass coordinates outside it. empty_ stays true until a visible
 * pixel lands, which lets clear and blendOnto skip the whole image. Script colours carry alpha in
 * the low byte, stored pixels in the high byte; over() converts between them.
 */
#include "script/gui_canvas.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "ppu/text_font.h"

namespace {

constexpr int cellWidth = 6;
constexpr int cellHeight = 9;

uint32_t channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

// `top` (0xRRGGBBAA) over `under` (0xAARRGGBB); the result 0xAARRGGBB.
uint32_t over(uint32_t under, Rgba top) {
  const uint32_t a = channel(top, 0);
  // Leaving here also keeps outA above zero for the division in mix.
  if (a == 0) return under;
  const uint32_t r = channel(top, 24), g = channel(top, 16), b = channel(top, 8);
  if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
  const uint32_t ua = channel(under, 24);
  // Half-transparent white, 0xFFFFFF80, over opaque black: a is 128, outA is 128 + 127 = 255, and
  // each channel becomes 255 * 128 / 255 = 128, giving 0xFF808080.
  const uint32_t outA = a + ua * (255 - a) / 255;
  auto mix = [&](uint32_t topValue, uint32_t underValue) {
    return (topValue * a + underValue * ua * (255 - a) / 255) / outA;
  };
  return outA << 24 | mix(r, channel(under, 16)) << 16 | mix(g, channel(under, 8)) << 8 |
         mix(b, channel(under, 0));
}

struct NamedColour {
  std::string_view name;
  Rgba colour;
};

constexpr NamedColour namedColours[] = {
    {"white", 0xFFFFFFFF},  {"black", 0x000000FF},  {"clear", 0x00000000},
    {"gray", 0x7F7F7FFF},   {"grey", 0x7F7F7FFF},   {"red", 0xFF0000FF},
    {"orange", 0xFF7F00FF}, {"yellow", 0xFFFF00FF}, {"chartreuse", 0x7FFF00FF},
    {"green", 0x00FF00FF},  {"teal", 0x00FF7FFF},   {"cyan", 0x00FFFFFF},
    {"blue", 0x0000FFFF},   {"purple", 0x7F00FFFF}, {"magenta", 0xFF00FFFF},
};

}  // namespace

GuiCanvas::GuiCanvas() : pixels_(width * height, 0) {}

void GuiCanvas::clear() {
  if (empty_) return;
  std::fill(pixels_.begin(), pixels_.end(), 0);
  empty_ = true;
}

void GuiCanvas::pixel(int x, int y, Rgba colour) {
  if (x < 0 || y < 0 || x >= width || y >= height || (colour & 0xFF) == 0) return;
  uint32_t& target = pixels_[static_cast<size_t>(y * width + x)];
  target = over(target, colour);
  empty_ = false;
}

void GuiCanvas::line(int x1, int y1, int x2, int y2, Rgba colour) {
  // Bresenham, every pixel once.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    pixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    // Both tests use the value from before either step, so one pass can move diagonally. From
    // (0,0) to (2,1) the line visits (0,0), (1,1) and (2,1).
    const int doubled = 2 * error;
    if (doubled >= dy) error += dy, x1 += sx;
    if (doubled <= dx) error += dx, y1 += sy;
  }
}

void GuiCanvas::box(int x1, int y1, int x2, int y2, Rgba fill, Rgba outline) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Only what lies on the canvas is walked, however large the box.
  const int left = std::max(x1, -1), right = std::min(x2, width);
  const int top = std::max(y1, -1), bottom = std::min(y2, height);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      // Compared with the corners before clamping: a box from x = -50 to 100 shows its right edge
      // but no false left edge at the canvas border.
      const bool edge = x == x1 || x == x2 || y == y1 || y == y2;
      pixel(x, y, edge ? outline : fill);
    }
}

void GuiCanvas::text(int x, int y, std::string_view text, Rgba foreground, Rgba background) {
  int column = 0, row = 0;
  size_t lineStart = 0;
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    const int top = y + row * cellHeight;
    // A line wholly above or below the canvas is skipped and an empty one gets no background, yet
    // each still takes up its row.
    if (!line.empty() && top < height && top + cellHeight > 0) {
      // box includes its right column, so the background is one column wider than the cells: three
      // characters at x = 10 cover 10 to 28, with glyphs starting at 11, 17 and 23.
      const int right = x + static_cast<int>(line.size()) * cellWidth;
      box(x, top, right, top + cellHeight - 1, background, background);
      column = 0;
      for (unsigned char c : line) {
        const uint8_t* glyph = textGlyph(static_cast<char>(c));
        const int left = x + 1 + column * cellWidth;
        // A glyph byte is one column of the character, its lowest bit the top row.
        for (int fx = 0; fx < glyphColumns; ++fx)
          for (int fy = 0; fy < glyphRows; ++fy)
            if (glyph[fx] >> fy & 1) pixel(left + fx, top + 1 + fy, foreground);
        ++column;
        if (left > width) break;
      }
    }
    ++row;
    lineStart = lineEnd + 1;
  }
}

void GuiCanvas::blendOnto(std::vector<uint32_t>& picture) const {
  // A picture of another size is left as it is.
  if (empty_ || picture.size() != pixels_.size()) return;
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const uint32_t p = pixels_[i];
    const uint32_t a = p >> 24;
    if (a == 0) continue;
    const uint32_t under = picture[i];
    // The picture counts as opaque, so the weights add up to 255 and no combined alpha is needed.
    // The top byte of the result stays 0.
    auto mix = [&](int shift) {
      return ((p >> shift & 0xFF) * a + (under >> shift & 0xFF) * (255 - a)) / 255 << shift;
    };
    picture[i] = mix(16) | mix(8) | mix(0);
  }
}

bool parseColour(std::string_view text, Rgba& out) {
  for (const NamedColour& named : namedColours)
    if (named.name == text) {
      out = named.colour;
      return true;
    }
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  uint32_t value = 0;
  const char* first = text.data() + 1;
  const char* last = text.data() + text.size();
  auto [end, problem] = std::from_chars(first, last, value, 16);
  // from_chars stops at the first character that is no hex digit, so "#12345G" is caught by end
  // falling short of last.
  if (problem != std::errc() || end != last) return false;
  // Six digits get full alpha: "#FF8000" becomes 0xFF8000FF.
  out = text.size() == 7 ? value << 8 | 0xFF : value;
  return true;
}
