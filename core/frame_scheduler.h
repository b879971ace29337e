// The emulator's main loop: whole NTSC or PAL frames while `running` is set.
// While the debugger watches, a frame can stop at an instruction boundary
// and be carried on by the next runFrames.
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

// Where in its frame the machine is: the scanline (0-239 the picture, 240 the
// line after it, 241 on vertical blank, the last line 261 or 311 the
// pre-render line that every frame begins with) and the PPU dot (0-340),
// reckoned from the CPU cycles since the frame began.
struct FramePosition {
  int scanline = 0;
  int dot = 0;
};
FramePosition framePosition(uint32_t frameCycles);

// Drops the frame the debugger stopped in (a new session, a reset, a loaded state).
void forgetStoppedFrame();
