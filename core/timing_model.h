// Which machine runs: the classic one, stepped a scanline at a time, or the
// exact one, stepped a CPU cycle at a time with a dot-based PPU. The rest of
// the program asks exactTiming() wherever the two differ.
#pragma once

#include "core/machine_state.h"

inline bool exactTiming() { return machine.exactTiming; }

// Whether this build has the exact machine's PPU.
bool exactTimingAvailable();
// The message for a choice of exact timing that the build cannot run.
extern const char* const exactTimingUnavailable;

// Sets the model and its check mark, without touching the machine (start-up,
// the runner's option).
void applyTimingModel(bool exact);
// The user's choice (refused with a message while exact timing is not
// available): a change stops the run, makes a hard reset of the loaded
// image and restarts the run in the other model, as a TV-system change does.
void selectTimingModel(bool exact);
