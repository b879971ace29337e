// Where the picture's beam is now. In the classic model, the scanline and dot
// that the CPU's cycles in the frame give (the dot its line's budget gives);
// in the exact model, the dot PPU's own scanline and dot.
#pragma once

#include "core/frame_scheduler.h"

FramePosition beamPosition();
