#include "apu/apu.h"

#include <algorithm>

#include "apu/apu_channels.h"
#include "apu/sound_mixer.h"
#include "core/cpu.h"
#include "core/front_end.h"
#include "core/machine_state.h"

ApuState apuState;

namespace {

void resetApu(ApuState& state, bool palTiming, int initialDac) {
  state.settled = false;
  state.quietRuns = 0;
  state.stepPeriodHalf = palTiming ? 16626 : 14915;
  state.nextFrameIrq = noIrq;
  state.earliestIrq = noIrq;
  state.stepReload = 3;
  state.frameIrqEnabled = false;
  state.frameIrqFlag = false;
  state.stepIndex = 4;
  state.nextStepHalf = 0;
  state.lastTime = 0;
  state.pulse1.reset();
  state.pulse2.reset();
  state.triangle.reset();
  state.noise.reset();
  state.dmc.reset();
  state.dmc.palTiming = palTiming;
  state.dmc.dac = std::clamp(initialDac, 0, 127);
  state.dmc.lastAmplitude = state.dmc.dac;
}

// Each channel's unit times the mixer's factor for it; the two pulses have a
// synthesizer each, so that the mixer can set them apart.
void setVolume(ApuState& state, double v) {
  state.pulseSynth.setVolumeUnit(v * 0.00752 * channelFactor(SoundChannel::pulse1));
  state.pulse2Synth.setVolumeUnit(v * 0.00752 * channelFactor(SoundChannel::pulse2));
  state.triangle.synth.setVolumeUnit(v * 0.00851 * channelFactor(SoundChannel::triangle));
  state.noise.synth.setVolumeUnit(v * 0.00494 * channelFactor(SoundChannel::noise));
  state.dmc.synth.setVolumeUnit(v * 0.003015 * channelFactor(SoundChannel::dmc));
}

void frameCounterStep(ApuState& state, int32_t t) {
  state.settled = false;
  state.nextStepHalf += state.stepPeriodHalf;
  if (state.stepIndex < 4) {
    if (state.stepIndex == 1 && state.stepReload == 3) {
      // The earliestIrq scheduled before already points at this step.
      state.frameIrqFlag = true;
      if (state.frameIrqEnabled) state.nextFrameIrq = t + 2 * state.stepPeriodHalf + 1;
    }
    if (state.stepIndex == 1 || state.stepIndex == 3) {
      state.pulse1.clockSweep(-1);
      state.pulse2.clockSweep(0);
      state.pulse1.clockLength();
      state.pulse2.clockLength();
      state.noise.clockLength();
      state.triangle.clockLength();
    }
    state.pulse1.clockEnvelope();
    state.pulse2.clockEnvelope();
    state.noise.clockEnvelope();
    state.triangle.clockLinearCounter();
  }
  if (--state.stepIndex < 0) state.stepIndex = state.stepReload;
}

void runChannels(ApuState& state, int32_t begin, int32_t end) {
  // Through the concrete types: the calls are direct, not virtual.
  if (state.pulse1.output) state.pulse1.runIfDue(begin, end, state.settled);
  if (state.pulse2.output) state.pulse2.runIfDue(begin, end, state.settled);
  if (state.triangle.output) state.triangle.runIfDue(begin, end);
  if (state.noise.output) state.noise.runIfDue(begin, end);
  if (state.dmc.output) state.dmc.runIfDue(begin, end);
  state.settled = true;
}

}  // namespace

ApuState::ApuState() {
  channels[0] = &pulse1;
  channels[1] = &pulse2;
  channels[2] = &triangle;
  channels[3] = &noise;
  channels[4] = &dmc;
  pulse1.synth = &pulseSynth;
  pulse2.synth = &pulse2Synth;
  dmc.apu = this;
  setVolume(*this, 1.0);
  resetApu(*this, false, 0);
}

void irqChanged(ApuState& state) {
  const int32_t next = ((state.frameIrqEnabled && state.frameIrqFlag) || state.dmc.irqFlag)
                           ? 0
                           : std::min(state.nextFrameIrq, state.dmc.nextIrq);
  if (next != state.earliestIrq) state.earliestIrq = next;
}

namespace {

// Every channel up to `end`, with the frame-counter steps on the way. Runs
// left out while the channels were quiet are made up first.
void catchUp(ApuState& state, int32_t end) {
  if (state.quietRuns) {
    // A run up to where the left-out runs ended stands for the last of them.
    state.noise.clockQuietRuns(end == state.quietEnd ? state.quietRuns - 1 : state.quietRuns);
    state.quietRuns = 0;
  }
  if (end == state.lastTime) return;
  for (;;) {
    const int32_t t = std::min(state.nextStepHalf >> 1, end);
    runChannels(state, state.lastTime, t);
    state.lastTime = t;
    if (t == end) return;
    frameCounterStep(state, t);
  }
}

}  // namespace

void apuRunUntil(int32_t end) { catchUp(apuState, end); }

// While nothing changed the channels since they last ran, no frame-counter
// step is due and the DMC reads no sample, running them only moves time:
// a run from one time to another gives what runs over the pieces between
// give. Such runs are left for one run later; only the noise counts them,
// as its shift register steps once per run while it is silent.
void apuAdvanceTo(int32_t end) {
  ApuState& state = apuState;
  if (end == (state.quietRuns ? state.quietEnd : state.lastTime)) return;
  if (state.settled && end < (state.nextStepHalf >> 1) && state.dmc.silence &&
      state.dmc.bufferEmpty) {
    state.quietEnd = end;
    ++state.quietRuns;
    return;
  }
  catchUp(state, end);
}

void apuWriteRegister(int32_t time, uint16_t address, uint8_t value) {
  const int32_t reg = address - 0x4000;
  if (reg < 0 || reg > 0x17) return;
  catchUp(apuState, time);
  apuState.settled = false;
  if (reg <= 0x13) {
    apuState.channels[reg >> 2]->writeRegister(reg, value);
  } else if (reg == 0x15) {
    const bool dmcWasEnabled = apuState.dmc.enabled;
    for (int i = 0; i < 5; ++i) {
      ApuChannel& channel = *apuState.channels[i];
      channel.enabled = (value >> i) & 1;
      if (!channel.enabled) channel.lengthCounter = 0;
    }
    const bool dmcIrqWasSet = apuState.dmc.irqFlag;
    apuState.dmc.irqFlag = false;
    if (!(value & 0x10)) {
      apuState.dmc.nextIrq = noIrq;
      irqChanged(apuState);
    } else {
      if (!dmcWasEnabled) apuState.dmc.start();
      if (dmcIrqWasSet) irqChanged(apuState);
    }
  } else if (reg == 0x17) {
    apuState.nextStepHalf = 2 * time;
    apuState.nextFrameIrq = noIrq;
    apuState.frameIrqEnabled = false;
    apuState.stepReload = 4;
    apuState.stepIndex = 3;
    if (!(value & 0x80)) {
      apuState.stepReload = 3;
      apuState.stepIndex = 0;
      apuState.nextStepHalf = 2 * time + apuState.stepPeriodHalf;
      if (!(value & 0x40)) {
        apuState.frameIrqEnabled = true;
        apuState.nextFrameIrq = time + 2 * apuState.stepPeriodHalf + 1;
      }
    }
    irqChanged(apuState);
  }
}

uint8_t apuPeekStatus() {
  uint8_t result = apuState.frameIrqFlag ? 0x40 : 0;
  if (apuState.dmc.irqFlag) result |= 0x80;
  for (int i = 0; i < 5; ++i)
    if (apuState.channels[i]->lengthCounter != 0) result |= static_cast<uint8_t>(1 << i);
  return result;
}

uint8_t apuReadStatus(int32_t time) {
  catchUp(apuState, time);
  const uint8_t result = apuPeekStatus();
  if (apuState.frameIrqFlag) {
    apuState.frameIrqFlag = false;
    irqChanged(apuState);
  }
  return result;
}

void apuEndFrame(int32_t time) {
  catchUp(apuState, time);
  apuState.lastTime = 0;
  apuState.nextStepHalf -= 2 * time;
  if (apuState.nextFrameIrq != noIrq) apuState.nextFrameIrq -= time;
  if (apuState.dmc.nextIrq != noIrq) apuState.dmc.nextIrq -= time;
  if (apuState.earliestIrq != noIrq)
    apuState.earliestIrq = std::max(apuState.earliestIrq - time, 0);
}

void apuStateRestored() {
  apuState.settled = false;
  apuState.quietRuns = 0;
  apuState.dmc.lastAmplitude = apuState.dmc.dac;
  apuState.noise.wasAudible = true;
  apuState.dmc.recomputeIrq();
  if (apuState.frameIrqEnabled)
    apuState.nextFrameIrq =
        ((apuState.nextStepHalf + ((apuState.stepIndex - 1) & 3) * apuState.stepPeriodHalf) >> 1) +
        1;
  irqChanged(apuState);
}

int32_t earliestIrq() { return apuState.earliestIrq; }

int32_t cpuCyclesPerSecond(bool pal) {
  // The CPU cycles the frame scheduler runs in a second: 60 NTSC frames of
  // 29780 2/3 cycles, or 50 PAL frames of 33249.
  return pal ? 1662450 : 1786840;
}

int initApu() {
  if (sampleBuffer.setSampleRate(44100)) {
    reportError("out of memory (initApu, sample_rate)");
    return 1;
  }
  const bool pal = tvSystem() == tvPal;
  sampleBuffer.setClockRate(cpuCyclesPerSecond(pal));
  apuSetOutput(&sampleBuffer);
  apuSetVolume(1.0);
  apuState.dmc.reader = dmcFetch;
  apuState.dmc.readerContext = nullptr;
  apuReset(pal, 0);
  return 0;
}

void apuReset(bool palTiming, int initialDac) { resetApu(apuState, palTiming, initialDac); }

void apuSetOutput(SampleBuffer* buffer) {
  apuState.settled = false;
  for (ApuChannel* channel : apuState.channels) channel->output = buffer;
}

void apuSetVolume(double v) { setVolume(apuState, v); }

void sampleBufferEndFrame(int32_t time) { sampleBuffer.endFrame(time); }
