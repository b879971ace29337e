// The desktop's ways through a game's time: fast-forward while Tab is held,
// rewind while Backspace is held, and frame advance.
#pragma once

#include <cstddef>

// Keys in scan-code numbering, read at each frame's pad poll.
constexpr int fastForwardKey = 15;  // Tab
constexpr int rewindKey = 14;       // Backspace

// Rewinding goes back over this many seconds of play, from a state taken
// every rewindInterval frames.
constexpr int rewindSeconds = 10;
constexpr int rewindInterval = 4;
constexpr size_t rewindStates = rewindSeconds * 60 / rewindInterval;

// A script's emu.speedmode("turbo" or "maximum"): fast-forward as if Tab were held.
extern bool scriptAsksFastForward;

// Once per frame from the message pump, before the windows' messages: takes
// the rewind states, follows the two keys, records the pads.
void timeToolsAfterFrame();
// Frame advance on a stopped machine: one frame, shown, its sound muted.
void advanceOneFrame();
// The rewind states belong to the image and TV system they were taken with.
void forgetRewindStates();
// Whether states are taken for rewinding (they are unless turned off; the
// headless runner has no use for them).
void keepRewindStates(bool on);
void resetTimeTools();
