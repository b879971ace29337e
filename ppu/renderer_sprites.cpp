#include "ppu/renderer_sprites.h"

SpriteTable spriteTable;

// Sprite n covers line l when (l - Y) as an unsigned number is below the
// height; sprites are taken in number order, eight to a line.
void SpriteTable::evaluate(unsigned height) {
  height_ = height;
  std::memcpy(spriteRam_, ppu.spriteRam, sizeof spriteRam_);
  for (LineSprites& line : lines_) line = LineSprites{};
  for (int offset = 0; offset < 256; offset += 4) {
    unsigned y = spriteRam_[offset];
    bool behind = (spriteRam_[offset + 2] & 0x20) != 0;
    for (unsigned l = y; l < y + height && l < visibleLines; ++l) {
      LineSprites& line = lines_[l];
      if (line.count == 8) {
        line.overflow = true;
        continue;
      }
      line.offsets[line.count++] = static_cast<uint8_t>(offset);
      line.behind |= behind;
    }
  }
}
