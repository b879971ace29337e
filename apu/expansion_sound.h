// The sound of a chip on the cartridge, mixed after the 2A03's channels into
// the same band-limited sample stream, at the chip's own level: a change of
// one step of its output moves the stream by `unit` (in the units of the
// 2A03 channels' volume, a pulse step being 0.00752).
#pragma once

#include <cstdint>

// 0 silences the expansion output (no chip).
void setExpansionUnit(double unit);
// The chip's output becomes `level` steps at CPU time `time` of the current frame.
void expansionLevel(int32_t time, int32_t level);
int32_t expansionLevelNow();
// Back to silence without a step: at power-on and when a board goes.
void resetExpansionSound();
