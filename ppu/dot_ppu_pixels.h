// The dot PPU's pixel output into the locked frame, in the display's pixel
// format and through the same colour table as the scanline renderer.
#pragma once

#include <cstdint>

void setDotPicture(void* base, int pitch);
// Makes the next stretch look at the colour table's contents again.
void recheckDotColours();
// The pixels of dots [from, to) (within 1-256) of the current visible line:
// with rendering enabled, background, sprites and the sprite-0 hit; without,
// the backdrop or the palette entry v points at. Rendered pixels may be
// drawn later, but before anything that shapes them changes: flush before
// every register write.
void drawRenderedPixels(unsigned from, unsigned to);
void drawBlankPixels(unsigned from, unsigned to);
void flushDotPixels();
// A line begins (x 0), or a state resumes one at pixel x.
void startLinePixels(unsigned x);
