// The exact machine's frame loop, beside the classic one. A frame ends at
// the first instruction boundary after the PPU finished a picture; its end
// is the classic one: sound, picture, pacing, pads and the window messages.
// While the debugger watches, a frame may stop before an instruction and go
// on with the next run.
#pragma once

#include "core/frame_scheduler.h"

void runExactFrames();
void runExactOneFrame();
// The PPU's line and dot at the present cycle.
FramePosition exactFramePosition();
