// Placeholder until the frame scheduler lands.
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
FramePacing framePacing;
void runFrames() { machine.running = false; }
void resetPacing() {}
void paceFrameNtsc() {}
void paceFramePal() {}
