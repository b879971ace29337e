// Where the picture goes in the main window's client area.
#pragma once

#include "platform/platform.h"

// The picture at the largest whole scale that fits the area, centred, so that
// its pixels stay square; the rest of the area is left for black bars. An area
// smaller than the picture gets it shrunk to fit, its shape kept. Empty when
// either size is empty.
Rect fitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);
