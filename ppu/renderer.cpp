// Placeholder until the renderer lands.
#include "ppu/renderer.h"
void buildRendererTables() {}
void renderLine(int, void*, int) {}
void startFrameScroll() {}
void endLineScroll() {}
