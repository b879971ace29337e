// The APU's record: five channels, the frame counter and the interrupt
// sources. Channels are run lazily from one CPU time to another and hand
// every change of their output to a StepSynth.
#pragma once

#include <cstdint>

#include "apu/sample_buffer.h"

constexpr int32_t noIrq = 0x40000000;

inline constexpr uint8_t lengthTable[32] = {10, 254, 20,  2,  40, 4,  80, 6,  160, 8,  60,
                                            10, 14,  12,  26, 14, 12, 16, 24, 18,  48, 20,
                                            96, 22,  192, 24, 72, 26, 16, 28, 32,  30};
inline constexpr int32_t dutyTable[4] = {1, 2, 4, 6};
inline constexpr int32_t noisePeriods[16] = {4,   8,   16,  32,  64,  96,   128,  160,
                                             202, 254, 380, 508, 762, 1016, 2034, 4068};
inline constexpr int32_t dmcPeriods[2][16] = {
    {428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54},
    {398, 353, 316, 297, 266, 236, 210, 199, 177, 149, 132, 119, 98, 78, 67, 50}};
// The DAC's response, used only to shape direct $4011 writes.
inline constexpr uint8_t dacCurve[128] = {
    0,  0,  1,  2,  2,  3,  3,  4,  5,  5,  6,  7,  7,  8,  8,  9,  10, 10, 11, 11, 12, 13,
    13, 14, 14, 15, 15, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24,
    25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31, 32, 32, 32, 33, 33, 34, 34, 35,
    35, 35, 36, 36, 37, 37, 38, 38, 38, 39, 39, 40, 40, 40, 41, 41, 42, 42, 42, 43, 43, 44,
    44, 44, 45, 45, 45, 46, 46, 47, 47, 47, 48, 48, 48, 49, 49, 49, 50, 50, 50, 51, 51, 51,
    52, 52, 52, 53, 53, 53, 54, 54, 54, 55, 55, 55, 56, 56, 56, 57, 57, 57};

struct ApuState;

class ApuChannel {
 public:
  virtual ~ApuChannel() = default;
  virtual void run(int32_t time, int32_t end) = 0;
  virtual void writeRegister(int32_t reg, int32_t value) = 0;

  void reset();
  void clockLength() {
    if (lengthCounter != 0 && lengthEnabled) --lengthCounter;
  }

  int32_t lengthCounter = 0;
  int32_t period = 1;
  int32_t delay = 0;
  int32_t lastAmplitude = 0;
  bool enabled = false;
  bool lengthEnabled = false;
  SampleBuffer* output = nullptr;
};

class EnvelopeChannel : public ApuChannel {
 public:
  void reset();
  void clockEnvelope();
  void writeEnvelopeRegister(int32_t reg, int32_t value);

  int32_t envelopeLevel = 0;
  int32_t envelopePeriod = 1;
  int32_t envelopeCounter = 1;
  bool envelopeLoop = false;
  bool useEnvelope = false;
  bool envelopeStart = false;
  int32_t volume = 0;
};

// Every channel's runIfDue(time, end) does exactly what run(time, end) does,
// but settles the common case inline: no step of the channel falls before
// `end` and its output level is the one it last handed on, so only the time
// to its next step moves. `settled` says that nothing but run() changed the
// channel since its last run, so that its level is still the one it handed on.

class PulseChannel final : public EnvelopeChannel {
 public:
  void run(int32_t time, int32_t end) override;
  void runIfDue(int32_t time, int32_t end, bool settled) {
    if (time + delay >= end && (settled || amplitude() == lastAmplitude))
      delay += time - end;
    else
      run(time, end);
  }
  // The output level now: 0 while silenced, else volume during the duty part.
  int32_t amplitude() const {
    const bool audible = lengthCounter != 0 && period >= 8 &&
                         period + ((period >> sweepShift) ^ sweepNegate) < 0x800 && volume != 0;
    return audible && ((phase + dutyOffset) & 7) < duty ? volume : 0;
  }
  void writeRegister(int32_t reg, int32_t value) override;
  void reset();
  void clockSweep(int32_t adjust);

  int32_t sweepCounter = 1;
  int32_t sweepPeriod = 0;
  int32_t sweepShift = 0;
  int32_t sweepNegate = 0;  // 0 or all ones
  int32_t dutyOffset = 0;
  bool sweepReload = false;
  int32_t duty = 4;
  int32_t phase = 0;
  StepSynth* synth = nullptr;
};

class TriangleChannel final : public ApuChannel {
 public:
  void run(int32_t time, int32_t end) override;
  void runIfDue(int32_t time, int32_t end) {
    if (halted()) return;
    if (time + delay >= end)
      delay += time - end;
    else
      run(time, end);
  }
  // A halted triangle holds its level and its step timing.
  bool halted() const { return lengthCounter == 0 || linearCounter == 0 || period < 2; }
  void writeRegister(int32_t reg, int32_t value) override;
  void reset();
  void clockLinearCounter();

  int32_t linearCounter = 0;
  int32_t linearReload = 0;
  bool linearReloadFlag = false;
  bool spareFlag = false;
  int32_t phase = 8;
  StepSynth synth{12};
};

class NoiseChannel final : public EnvelopeChannel {
 public:
  void run(int32_t time, int32_t end) override;
  void runIfDue(int32_t time, int32_t end) {
    const bool audible = lengthCounter != 0 && period > 3;
    if (!audible && !wasAudible) {
      if (feedbackShift == 13) clockSilent();
    } else if (audible && volume != 0 && wasAudible && time + delay >= end &&
               ((shiftRegister & 1) ? volume : 0) == lastAmplitude) {
      delay += time - end;
    } else {
      run(time, end);
    }
  }
  // While silent the shift register takes one step per run.
  void clockSilent() {
    shiftRegister = (((shiftRegister ^ (shiftRegister >> 1)) & 1) << 14) | (shiftRegister >> 1);
  }
  // The steps of `runs` runs left out while nothing changed the channel.
  void clockQuietRuns(int32_t runs) {
    const bool audible = lengthCounter != 0 && period > 3;
    if (!output || feedbackShift != 13 || (audible && volume != 0)) return;
    while (runs--) clockSilent();
  }
  void writeRegister(int32_t reg, int32_t value) override;
  void reset();

  int32_t feedbackShift = 13;
  int32_t shiftRegister = 0x4000;
  bool wasAudible = false;
  StepSynth synth{8};
};

using DmcReader = uint8_t (*)(void* context, uint16_t address);

class DmcChannel final : public ApuChannel {
 public:
  void run(int32_t time, int32_t end) override;
  void runIfDue(int32_t time, int32_t end) {
    if (dac != lastAmplitude) {
      run(time, end);
    } else if (time + delay >= end) {
      delay += time - end;
    } else if (silence && bufferEmpty) {
      // Only the bit counter turns: one bit per period.
      time += delay;
      int32_t bits = bitsRemaining;
      do {
        bits = bits == 1 ? 8 : bits - 1;
        time += period;
      } while (time < end);
      bitsRemaining = bits;
      delay = time - end;
    } else {
      run(time, end);
    }
  }
  void writeRegister(int32_t reg, int32_t value) override;
  void reset();
  void start();
  void refill();
  void recomputeIrq();

  int32_t sampleStart = 0x4000;
  int32_t sampleLength = 1;
  int32_t address = 0;
  int32_t dac = 0;
  int32_t sampleByte = 0;
  int32_t bitsRemaining = 1;
  int32_t shiftBits = 0;
  bool bufferEmpty = true;
  bool silence = true;
  bool loop = false;
  int32_t nextIrq = noIrq;
  bool irqFlag = false;
  bool irqEnabled = false;
  bool palTiming = false;
  DmcReader reader = nullptr;
  void* readerContext = nullptr;
  ApuState* apu = nullptr;
  StepSynth synth{8};
};

struct ApuState {
  ApuState();
  ApuState(const ApuState&) = delete;
  ApuState& operator=(const ApuState&) = delete;

  ApuChannel* channels[5] = {};
  PulseChannel pulse1;
  PulseChannel pulse2;
  NoiseChannel noise;
  TriangleChannel triangle;
  DmcChannel dmc;
  int32_t lastTime = 0;
  int32_t earliestIrq = noIrq;
  int32_t nextFrameIrq = noIrq;
  int32_t nextStepHalf = 0;
  int32_t stepPeriodHalf = 14915;
  int32_t stepIndex = 4;
  int32_t stepReload = 3;
  bool frameIrqFlag = false;
  bool frameIrqEnabled = false;
  // False after a register write, a frame-counter step, a reset or a state
  // load changed a channel; true again once every channel ran after it.
  bool settled = false;
  // Runs left out while only time moved (see apuAdvanceTo), the last up to quietEnd.
  int32_t quietRuns = 0;
  int32_t quietEnd = 0;
  StepSynth pulseSynth{12};
  StepSynth pulse2Synth{12};
};

extern ApuState apuState;

// The interrupt line's next time after an interrupt source changed.
void irqChanged(ApuState& state);
