/*
 * Advances the sound channels over a span of CPU time and hands the changes of their output to a
 * StepSynth. Clocks and register writes alter periods, counters and volumes, and run applies the
 * current values to its whole span, so a channel has to be run up to the moment of a change first.
 * Outside the triangle, lastAmplitude is the level already handed on, and a difference from it
 * goes out when the next run begins. delay carries the time from the end of a run to the channel's
 * next step.
 */
#include "apu/apu_channels.h"

// ---- common parts ----

void ApuChannel::reset() {
  lengthCounter = 0;
  period = 1;
  delay = 0;
  lastAmplitude = 0;
  enabled = false;
  lengthEnabled = false;
}

void EnvelopeChannel::reset() {
  envelopeLevel = 0;
  envelopePeriod = 1;
  envelopeCounter = 1;
  envelopeLoop = false;
  useEnvelope = false;
  envelopeStart = false;
  volume = 0;
  ApuChannel::reset();
}

// A level lasts envelopePeriod clocks: with a period of 3, the start clock sets 15, two clocks
// leave it and the third drops it to 14. The mask wraps 0 to 15 when looping; otherwise the level
// rests at 0.
void EnvelopeChannel::clockEnvelope() {
  if (envelopeStart) {
    envelopeStart = false;
    envelopeLevel = 15;
    envelopeCounter = envelopePeriod;
  } else if (--envelopeCounter == 0) {
    if (envelopeLevel != 0 || envelopeLoop) envelopeLevel = (envelopeLevel - 1) & 15;
    envelopeCounter = envelopePeriod;
  }
  if (useEnvelope) volume = envelopeLevel;
}

void EnvelopeChannel::writeEnvelopeRegister(int32_t reg, int32_t value) {
  switch (reg & 3) {
    case 0:
      lengthEnabled = !(value & 0x20);
      envelopeLoop = (value & 0x20) != 0;
      envelopePeriod = (value & 15) + 1;
      useEnvelope = !(value & 0x10);
      volume = useEnvelope ? envelopeLevel : value & 15;
      break;
    case 3:
      envelopeStart = true;
      if (enabled) lengthCounter = lengthTable[(value >> 3) & 31];
      break;
    default:
      break;
  }
}

// ---- pulse ----

void PulseChannel::reset() {
  sweepCounter = 1;
  sweepPeriod = 0;
  sweepShift = 0;
  sweepNegate = 0;
  dutyOffset = 0;
  sweepReload = false;
  duty = 4;
  phase = 0;
  EnvelopeChannel::reset();
}

// adjust counts only in downward sweeps: period 256 with shift 2 and an adjust of -1 becomes 256 -
// 64 - 1 = 191. An upward step that would reach 0x800 leaves the period as it is.
void PulseChannel::clockSweep(int32_t adjust) {
  if (sweepPeriod != 0 && --sweepCounter == 0) {
    sweepCounter = sweepPeriod;
    if (period >= 8) {
      const int32_t d = period >> sweepShift;
      if (sweepNegate)
        period = period - d + adjust;
      else if (period + d < 0x800)
        period += d;
    }
  }
  if (sweepReload) {
    sweepReload = false;
    sweepCounter = sweepPeriod;
  }
}

void PulseChannel::writeRegister(int32_t reg, int32_t value) {
  switch (reg & 3) {
    case 0:
      duty = dutyTable[(value >> 6) & 3];
      // Duty 6 is the duty 2 wave inverted: with this offset, phases 0 and 1 are low and the other
      // six high.
      dutyOffset = duty == 6 ? 6 : 0;
      break;
    case 1:
      sweepPeriod = 0;
      sweepNegate = (value & 0x08) ? -1 : 0;
      sweepShift = value & 7;
      if ((value & 0x80) && sweepShift != 0) {
        sweepReload = true;
        sweepPeriod = ((value >> 4) & 7) + 1;
      }
      break;
    case 2:
      period = (period & ~0xFF) | value;
      break;
    case 3:
      period = ((value & 7) << 8) | (period & 0xFF);
      phase = 7;
      break;
  }
  writeEnvelopeRegister(reg, value);
}

void PulseChannel::run(int32_t time, int32_t end) {
  const int32_t stepLength = period * 2 + 2;
  // With sweepNegate 0 the sum is the period an upward sweep would reach, so a target of 0x800 or
  // more mutes the channel even while the sweep is off.
  const bool audible = lengthCounter != 0 && period >= 8 &&
                       period + ((period >> sweepShift) ^ sweepNegate) < 0x800 && volume != 0;
  if (!audible) {
    if (lastAmplitude != 0) {
      synth->addDelta(time, -lastAmplitude, *output);
      lastAmplitude = 0;
    }
    time += delay;
    if (time < end) {
      // Rounded up to whole steps, so the phase keeps turning in silence. With 1000 clocks left
      // and steps of 508, n is 2 and 16 clocks go into delay.
      const int32_t n = (end - time + stepLength - 1) / stepLength;
      phase = (phase + n) & 7;
      time += n * stepLength;
    }
  } else {
    int32_t p = (phase + dutyOffset) & 7;
    const int32_t a = p < duty ? volume : 0;
    if (a != lastAmplitude) {
      synth->addDelta(time, a - lastAmplitude, *output);
      lastAmplitude = a;
    }
    time += delay;
    if (time < end) {
      const StepSynth& out = *synth;
      SampleBuffer& buffer = *output;
      // d is +volume if the level is high now and -volume if low. Flipping its sign at an edge
      // gives the next change, and (d + volume) >> 1 recovers the level afterwards.
      int32_t d = 2 * a - volume;
      do {
        p = (p + 1) & 7;
        if (p == 0 || p == duty) {
          d = -d;
          out.addDelta(time, d, buffer);
        }
        time += stepLength;
      } while (time < end);
      phase = (p - dutyOffset) & 7;
      lastAmplitude = (d + volume) >> 1;
    }
  }
  delay = time - end;
}

// ---- triangle ----

void TriangleChannel::reset() {
  phase = 8;
  linearCounter = 0;
  linearReload = 0;
  linearReloadFlag = false;
  spareFlag = false;
  ApuChannel::reset();
}

void TriangleChannel::clockLinearCounter() {
  if (linearReloadFlag)
    linearCounter = linearReload;
  else if (linearCounter != 0)
    --linearCounter;
  if (lengthEnabled) linearReloadFlag = false;
}

void TriangleChannel::writeRegister(int32_t reg, int32_t value) {
  switch (reg) {
    case 8:
      linearReload = value & 0x7F;
      lengthEnabled = !(value & 0x80);
      break;
    case 10:
      period = (period & ~0xFF) | value;
      break;
    case 11:
      period = ((value & 7) << 8) | (period & 0xFF);
      linearReloadFlag = true;
      if (enabled) lengthCounter = lengthTable[(value >> 3) & 31];
      break;
    default:
      break;
  }
}

void TriangleChannel::run(int32_t time, int32_t end) {
  if (halted()) return;
  time += delay;
  if (time < end) {
    SampleBuffer& buffer = *output;
    const int32_t stepLength = period + 1;
    // Phases 1 to 16 rise and 17 to 32 fall. Reaching 0 turns the direction without a delta, so
    // each half has 15 changes and one held step.
    int32_t n = phase;
    int32_t dir = 1;
    if (n > 16) {
      n -= 16;
      dir = -1;
    }
    do {
      if (--n == 0) {
        n = 16;
        dir = -dir;
      } else {
        synth.addDelta(time, dir, buffer);
      }
      time += stepLength;
    } while (time < end);
    phase = dir < 0 ? n + 16 : n;
  }
  delay = time - end;
}

// ---- noise ----

void NoiseChannel::reset() {
  feedbackShift = 13;
  // A nonzero start is needed, since a register of zeros would feed back zeros forever.
  shiftRegister = 0x4000;
  wasAudible = false;
  EnvelopeChannel::reset();
}

void NoiseChannel::writeRegister(int32_t reg, int32_t value) {
  if (reg == 14) {
    period = noisePeriods[value & 15];
    feedbackShift = (value & 0x80) ? 8 : 13;
  }
  writeEnvelopeRegister(reg, value);
}

void NoiseChannel::run(int32_t time, int32_t end) {
  const bool audible = lengthCounter != 0 && period > 3;
  if (!audible || volume == 0) {
    if (feedbackShift == 13) clockSilent();
    // A channel that has just become inaudible passes once more, so that its output falls to 0.
    if (!audible && !wasAudible) return;
  }
  wasAudible = audible;
  const int32_t v = audible ? volume : 0;
  const int32_t a = (shiftRegister & 1) ? v : 0;
  if (a != lastAmplitude) {
    synth.addDelta(time, a - lastAmplitude, *output);
    lastAmplitude = a;
  }
  time += delay;
  if (time < end) {
    if (v == 0) {
      const int32_t n = (end - time + period - 1) / period;
      time += n * period;
    } else {
      SampleBuffer& buffer = *output;
      int32_t bits = shiftRegister;
      const int32_t shift = feedbackShift;
      int32_t d = 2 * a - v;
      do {
        const int32_t feedback = ((bits << shift) ^ (bits << 14)) & 0x4000;
        // Bit 1 becomes the next bit 0, so the output flips just when the two differ.
        if ((bits ^ (bits >> 1)) & 1) {
          d = -d;
          synth.addDelta(time, d, buffer);
        }
        bits = feedback | (bits >> 1);
        time += period;
      } while (time < end);
      shiftRegister = bits;
      lastAmplitude = (d + v) >> 1;
    }
  }
  delay = time - end;
}

// ---- DMC ----

void DmcChannel::reset() {
  sampleLength = 1;
  bitsRemaining = 1;
  bufferEmpty = true;
  silence = true;
  sampleStart = 0x4000;
  address = 0;
  dac = 0;
  sampleByte = 0;
  shiftBits = 0;
  loop = false;
  nextIrq = noIrq;
  irqFlag = false;
  irqEnabled = false;
  palTiming = false;
  ApuChannel::reset();
  // Must follow the base reset, which sets the period to 1.
  period = 54;
}

// Finds when the last sample byte will be fetched, taking the buffer as full. With 2 bytes left, 3
// bits remaining and a period of 54, that is (16 + 3 - 9) * 54 = 540 clocks after the next step.
// The extra 1 lets a run ending at that time include the fetch, since run stops short of end.
void DmcChannel::recomputeIrq() {
  int32_t t = noIrq;
  if (irqEnabled && lengthCounter != 0)
    t = (lengthCounter * 8 + bitsRemaining - 9) * period + apu->lastTime + delay + 1;
  if (t != nextIrq) {
    nextIrq = t;
    irqChanged(*apu);
  }
}

void DmcChannel::writeRegister(int32_t reg, int32_t value) {
  switch (reg) {
    case 16: {
      loop = (value & 0x40) != 0;
      period = dmcPeriods[palTiming ? 1 : 0][value & 15];
      irqEnabled = (value & 0x80) && !loop;
      const bool flagWasSet = irqFlag;
      irqFlag = irqFlag && irqEnabled;
      recomputeIrq();
      // Disabling the interrupt releases the line even when no time moved.
      if (flagWasSet && !irqFlag) irqChanged(*apu);
      break;
    }
    case 17: {
      const int32_t old = dac;
      dac = value & 0x7F;
      // Makes the next run emit the difference of the two curve values, not of the raw levels.
      // Going from 0 to 127 stores 70 here, which gives a step of 57.
      lastAmplitude = dac - dacCurve[dac] + dacCurve[old];
      break;
    }
    case 18:
      sampleStart = (value + 256) * 64;
      break;
    case 19:
      sampleLength = value * 16 + 1;
      break;
    default:
      break;
  }
}

void DmcChannel::start() {
  lengthCounter = sampleLength;
  address = sampleStart;
  // Comes before recomputeIrq, which counts on a full buffer. A byte still waiting there is kept
  // and plays ahead of the new sample.
  refill();
  recomputeIrq();
}

void DmcChannel::refill() {
  if (!bufferEmpty || lengthCounter == 0) return;
  sampleByte = reader ? reader(readerContext, static_cast<uint16_t>(address + 0x8000)) : 0;
  address = (address + 1) & 0x7FFF;
  bufferEmpty = false;
  if (--lengthCounter == 0) {
    if (loop) {
      address = sampleStart;
      lengthCounter = sampleLength;
    } else {
      enabled = false;
      irqFlag = irqEnabled;
      nextIrq = noIrq;
      irqChanged(*apu);
    }
  }
}

void DmcChannel::run(int32_t time, int32_t end) {
  if (dac != lastAmplitude) {
    synth.addDelta(time, dac - lastAmplitude, *output);
    lastAmplitude = dac;
  }
  time += delay;
  if (time < end) {
    if (silence && bufferEmpty) {
      const int32_t n = (end - time + period - 1) / period;
      bitsRemaining = ((bitsRemaining - 1 - n) & 7) + 1;
      time += n * period;
    } else {
      SampleBuffer& buffer = *output;
      do {
        if (!silence) {
          const int32_t step = (shiftBits & 1) ? 2 : -2;
          shiftBits >>= 1;
          // The cast turns a negative result into a huge number, so one test covers both ends. A
          // step past them is dropped, not clamped: 126 + 2 leaves 126.
          if (static_cast<uint32_t>(dac + step) <= 127) {
            dac += step;
            synth.addDelta(time, step, buffer);
          }
        }
        time += period;
        if (--bitsRemaining == 0) {
          bitsRemaining = 8;
          if (bufferEmpty) {
            silence = true;
          } else {
            silence = false;
            shiftBits = sampleByte;
            bufferEmpty = true;
            refill();
          }
        }
      } while (time < end);
      lastAmplitude = dac;
    }
  }
  delay = time - end;
}
