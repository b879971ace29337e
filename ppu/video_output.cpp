// Placeholder until video output lands.
#include "ppu/video_output.h"
uint32_t* colourTable32 = nullptr;
uint16_t* colourTable16 = nullptr;
int initVideo() { return 0; }
void shutdownVideo() {}
FrameBuffer lockFrame() { return {}; }
void presentFrame() {}
void repaintFrame() {}
void updateDestination() {}
