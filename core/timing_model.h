// Which machine runs: the classic one, stepped a scanline at a time, or the
// exact one, stepped a CPU cycle at a time with a dot-based PPU. The rest of
// the program asks exactTiming() wherever the two differ.
#pragma once

#include "core/machine_state.h"

inline bool exactTiming() { return machine.exactTiming; }

// Sets the model and its check mark, without touching the machine (start-up,
// before any image is loaded).
void applyTimingModel(bool exact);
// The user's choice: a change stops the run, makes a hard reset of the loaded
// image and restarts the run in the other model, as a TV-system change does.
void selectTimingModel(bool exact);
