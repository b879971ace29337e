// Turns the PPU state into pixels, one whole scanline at a time.
#pragma once

#include <cstdint>

void buildRendererTables();
void renderLine(int line, void* rowBase, int pitch);
void startFrameScroll();
void endLineScroll();
