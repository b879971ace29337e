// The emulator's main loop: whole NTSC or PAL frames while `running` is set.
#pragma once

#include <cstdint>

struct FramePacing {
  int framesThisSecond = 0;
  uint32_t secondStart = 0;
  uint32_t lastTick = 0;
};

extern FramePacing framePacing;

void runFrames();
void resetPacing();
void paceFrameNtsc();
void paceFramePal();
