// The emulator's main loop: whole NTSC or PAL frames while `running` is set.
#pragma once

#include <cstdint>

struct FramePacing {
  int framesThisSecond = 0;
  uint32_t secondStart = 0;
  uint32_t lastTick = 0;
  // Fast-forward: frames follow each other without waiting; they are still
  // counted, so the title shows the rate they really run at.
  bool unpaced = false;
};

extern FramePacing framePacing;

void runFrames();
// One frame while the machine is stopped (frame advance): no waiting, no
// frame-rate title. Does nothing while a frame loop runs.
void runOneFrame();
void resetPacing();
// Starts or ends fast-forward. Back at play speed, the frames of the current
// second count as paced ones, so the next frame is due now.
void setFastForward(bool on);
void paceFrameNtsc();
void paceFramePal();
