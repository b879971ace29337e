// A 5 x 7 font of the printable ASCII characters, for text drawn over the
// picture (the scripts' gui.text, the music player's screen): five columns a
// character, bit 0 the top row.
#pragma once

#include <cstdint>

constexpr int glyphColumns = 5;
constexpr int glyphRows = 7;

// The columns of `c`; a character the font lacks shows as '?'.
const uint8_t* textGlyph(char c);
// The same, with g, j, p, q and y reaching an eighth row below the others
// (bit 7), for text that has room for it.
const uint8_t* descendingGlyph(char c);
