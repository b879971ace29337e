#include "apu/expansion_sound.h"

#include "apu/sample_buffer.h"

namespace {

struct ExpansionSound {
  StepSynth synth{12};
  int32_t level = 0;
  bool audible = false;
};

ExpansionSound expansion;

}  // namespace

void setExpansionUnit(double unit) {
  expansion.audible = unit > 0;
  if (expansion.audible) expansion.synth.setVolumeUnit(unit);
}

void expansionLevel(int32_t time, int32_t level) {
  const int32_t delta = level - expansion.level;
  if (delta == 0) return;
  expansion.level = level;
  if (expansion.audible && sampleBuffer.capacity)
    expansion.synth.addDelta(time, delta, sampleBuffer);
}

int32_t expansionLevelNow() { return expansion.level; }

void resetExpansionSound() { expansion.level = 0; }
