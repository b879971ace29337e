// The sound of the chips on the cartridge, mixed after the 2A03's channels
// into the same band-limited sample stream, each chip at its own level: a
// change of one step of its output moves the stream by its `unit` (in the
// units of the 2A03 channels' volume, a pulse step being 0.00752), times the
// mixer's factor for that chip. A board's one chip, or the several chips a
// music file asks for, each have a voice of their own.
#pragma once

#include <cstdint>
#include <optional>

#include "apu/sound_mixer.h"

// The cartridge board's sound: its levels (expansionLevel) go to `chip`'s
// voice, or to a voice the mixer does not name when the chip is unknown; a
// unit of 0 silences it. Every other voice falls silent.
void setExpansionUnit(double unit, std::optional<SoundChannel> chip = std::nullopt);
// The board's output becomes `level` steps at CPU time `time` of the current frame.
void expansionLevel(int32_t time, int32_t level);
int32_t expansionLevelNow();

// One chip's own voice, for a player that drives several (0 silences it).
void setChipUnit(SoundChannel chip, double unit);
void chipLevel(SoundChannel chip, int32_t time, int32_t level);
int32_t chipLevelNow(SoundChannel chip);

// Back to silence without a step: at power-on and when a board goes.
void resetExpansionSound();
// After the mixer changed: every voice at its unit times the new factor.
void refreshExpansionUnits();
