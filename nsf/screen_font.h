// A 5 x 7 font of the printable ASCII characters, for the player's screen:
// five columns a character, bit 0 the top row, bit 7 the descenders of g, j,
// p, q and y.
#pragma once

#include <cstdint>

constexpr int glyphColumns = 5;
constexpr int glyphRows = 8;

// The columns of `c`; a character the font lacks shows as '?'.
const uint8_t* glyphOf(char c);
