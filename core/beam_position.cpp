#include "core/beam_position.h"

#include "core/machine_interface.h"

// In the exact model the frame's position is the dot PPU's, brought up to the CPU.
FramePosition beamPosition() { return framePosition(frameCycles()); }
