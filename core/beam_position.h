// Where the picture's beam is now: the scanline and dot that the CPU's
// cycles in the frame give (the dot its line's budget gives).
#pragma once

#include "core/frame_scheduler.h"

FramePosition beamPosition();
