#include "core/beam_position.h"

#include "core/machine_interface.h"

FramePosition beamPosition() { return framePosition(frameCycles()); }
