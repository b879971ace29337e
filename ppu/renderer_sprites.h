// Which sprites cover each line: the first eight by number, whether any of
// them is behind the background, and whether a ninth was found. Evaluated
// for the whole picture at once and again only when sprite memory or the
// sprite height changes: a comparison with a copy looks when the memory's
// writers say they wrote ($2004, DMA, a state load), and at the first line
// of every frame for those that cannot say so.
#pragma once

#include <cstdint>
#include <cstring>

#include "ppu/ppu_state.h"

struct LineSprites {
  uint8_t offsets[8] = {};  // byte offsets in spriteRam, in sprite order
  uint8_t count = 0;
  bool behind = false;
  bool overflow = false;
};

class SpriteTable {
 public:
  static constexpr int visibleLines = 240;

  // The sprites on a line 0-239 under the current sprite memory and height.
  const LineSprites& onLine(int line) {
    unsigned height = (ppu.control & 0x20) ? 16 : 8;
    if (line == 0) ppu.spriteRamChanged = true;
    if (ppu.spriteRamChanged) [[unlikely]] {
      ppu.spriteRamChanged = false;
      if (std::memcmp(spriteRam_, ppu.spriteRam, sizeof spriteRam_) != 0) height_ = 0;
    }
    if (height != height_) evaluate(height);
    return lines_[line];
  }
  // Makes the next line evaluate the sprites afresh.
  void forget() { height_ = 0; }

 private:
  void evaluate(unsigned height);

  LineSprites lines_[visibleLines];
  uint8_t spriteRam_[256] = {};
  unsigned height_ = 0;  // 0 until evaluated
};

extern SpriteTable spriteTable;
