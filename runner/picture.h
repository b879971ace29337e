// The last frame of the run as 256 x 240 pixels 0x00RRGGBB.
#pragma once

#include "ppu/frame_picture.h"

class HeadlessPlatform;

// The headless display's image (desktop depth 15, 16 or 32) in 32-bit form;
// black when nothing was drawn.
Picture capturePicture(const HeadlessPlatform& host, int depth);
