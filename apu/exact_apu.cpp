#include "apu/exact_apu.h"

#include <algorithm>

#include "apu/apu.h"
#include "apu/apu_channels.h"
#include "core/exact_machine.h"

ExactFrameCounter exactFrameCounter;

namespace {

enum StepAction : uint8_t { quarter = 1, half = 2, setIrq = 4, wrap = 8 };

struct Step {
  uint32_t cycle;  // CPU cycles after the sequence began
  uint8_t actions;
};

// The two sequences of each TV system. The last step of a sequence is cycle
// 0 of the next one.
constexpr Step ntscFourStep[] = {
    {7457, quarter}, {14913, quarter | half},          {22371, quarter},
    {29828, setIrq}, {29829, quarter | half | setIrq}, {29830, setIrq | wrap}};
constexpr Step ntscFiveStep[] = {{7457, quarter},
                                 {14913, quarter | half},
                                 {22371, quarter},
                                 {37281, quarter | half},
                                 {37282, wrap}};
constexpr Step palFourStep[] = {
    {8313, quarter}, {16627, quarter | half},          {24939, quarter},
    {33252, setIrq}, {33253, quarter | half | setIrq}, {33254, setIrq | wrap}};
constexpr Step palFiveStep[] = {{8313, quarter},
                                {16627, quarter | half},
                                {24939, quarter},
                                {41565, quarter | half},
                                {41566, wrap}};

const Step* sequence(const ExactFrameCounter& f) {
  if (f.pal) return f.fiveStep ? palFiveStep : palFourStep;
  return f.fiveStep ? ntscFiveStep : ntscFourStep;
}

uint64_t nextStepCycle(const ExactFrameCounter& f) {
  return f.sequenceStart + sequence(f)[f.step].cycle;
}

int32_t apuTime(uint64_t cycle) { return static_cast<int32_t>(cycle - exactFrameCounter.base); }

// The channels run up to, not including, `cycle`.
void runChannelsTo(uint64_t cycle) { apuRunUntil(apuTime(cycle)); }

ApuChannel* lengthChannel(int i) { return apuState.channels[i]; }

void clockQuarter() {
  apuState.settled = false;
  apuState.pulse1.clockEnvelope();
  apuState.pulse2.clockEnvelope();
  apuState.noise.clockEnvelope();
  apuState.triangle.clockLinearCounter();
}

void clockHalf(uint64_t cycle) {
  ExactFrameCounter& f = exactFrameCounter;
  apuState.settled = false;
  f.lengthClockedAt = cycle;
  for (int i = 0; i < 4; ++i) f.lengthBefore[i] = lengthChannel(i)->lengthCounter;
  apuState.pulse1.clockSweep(-1);
  apuState.pulse2.clockSweep(0);
  for (int i = 0; i < 4; ++i) lengthChannel(i)->clockLength();
}

void clock(uint8_t actions, uint64_t cycle) {
  if (actions & half) clockHalf(cycle);
  if (actions & quarter) clockQuarter();
}

void takeStep(uint64_t cycle) {
  ExactFrameCounter& f = exactFrameCounter;
  const uint8_t actions = sequence(f)[f.step].actions;
  if ((actions & setIrq) && !f.irqInhibit) f.irqFlag = true;
  clock(actions, cycle);
  if (actions & wrap) {
    f.sequenceStart = cycle;
    f.step = 0;
  } else {
    ++f.step;
  }
}

// The $4017 write reaching the sequencer: it starts over, and the
// five-step mode clocks everything at once.
void restartSequence(uint64_t cycle) {
  ExactFrameCounter& f = exactFrameCounter;
  f.writeAt = neverCycle;
  f.fiveStep = (f.writeValue & 0x80) != 0;
  f.sequenceStart = cycle;
  f.step = 0;
  if (f.fiveStep) clock(quarter | half, cycle);
}

// Every step and a delayed write due at or before `cycle`, in their order.
void runSequencerThrough(uint64_t cycle) {
  ExactFrameCounter& f = exactFrameCounter;
  for (;;) {
    const uint64_t step = nextStepCycle(f);
    const uint64_t next = std::min(step, f.writeAt);
    if (next > cycle) return;
    runChannelsTo(next);
    if (f.writeAt <= step)
      restartSequence(next);
    else
      takeStep(next);
  }
}

// The frame-counter half of a $4017 write; the IRQ flag follows bit 6 at once.
void writeFrameCounter(uint64_t cycle, uint8_t value) {
  ExactFrameCounter& f = exactFrameCounter;
  f.lastWrite = value;
  f.irqInhibit = (value & 0x40) != 0;
  if (f.irqInhibit) f.irqFlag = false;
  f.writeValue = value;
  // A write in the second half of an APU cycle waits one CPU cycle more.
  f.writeAt = cycle + ((cycle & 1) ? 4 : 3);
}

// A length reload written in the very cycle that clocks the counter is lost
// while the counter was not 0.
void writeLengthLoad(uint64_t cycle, uint16_t address, uint8_t value) {
  ExactFrameCounter& f = exactFrameCounter;
  const int channel = (address - 0x4000) >> 2;
  ApuChannel& c = *lengthChannel(channel);
  const int32_t counter = c.lengthCounter;
  apuWriteRegister(apuTime(cycle), address, value);
  if (f.lengthClockedAt == cycle && f.lengthBefore[channel] != 0) c.lengthCounter = counter;
}

uint64_t nextDmcFetch() {
  const DmcChannel& dmc = apuState.dmc;
  if (dmc.bufferEmpty || dmc.lengthCounter == 0 || !dmc.output) return neverCycle;
  const int64_t tick =
      int64_t{apuState.lastTime} + dmc.delay + int64_t{dmc.bitsRemaining - 1} * dmc.period;
  return exactFrameCounter.base + static_cast<uint64_t>(std::max<int64_t>(tick, 0));
}

// The classic sequencer of the channels never reaches its steps.
void parkClassicSequencer() { apuState.nextStepHalf = 1 << 17; }

}  // namespace

void exactApuPowerUp(uint64_t cycle, bool pal) {
  exactFrameCounter = ExactFrameCounter{};
  exactFrameCounter.pal = pal;
  exactFrameCounter.base = cycle;
  exactApuReset(cycle);
}

void exactApuReset(uint64_t cycle) {
  ExactFrameCounter& f = exactFrameCounter;
  parkClassicSequencer();
  apuState.lastTime = apuTime(cycle);
  // The DMC's timer steps on every other cycle, those the DMA unit reads on,
  // whatever rate it is set to: every period is even.
  apuState.dmc.delay = (cycle & 1) ? 0 : 1;
  // The pulses' and the noise's length counters count again; the triangle's
  // keeps the halt bit it had.
  for (int i = 0; i < 4; ++i) lengthChannel(i)->lengthEnabled = true;
  apuState.triangle.lengthEnabled = !f.triangleHalted;
  f.irqFlag = false;
  f.step = 0;
  f.sequenceStart = cycle;
  f.lengthClockedAt = neverCycle;
  writeFrameCounter(cycle, f.lastWrite);
}

void exactApuWrite(uint64_t cycle, uint16_t address, uint8_t value) {
  runSequencerThrough(cycle);
  if (address == 0x4008) exactFrameCounter.triangleHalted = (value & 0x80) != 0;
  if (address == 0x4017) {
    runChannelsTo(cycle);
    writeFrameCounter(cycle, value);
  } else if (address <= 0x400F && (address & 3) == 3) {
    writeLengthLoad(cycle, address, value);
  } else {
    apuWriteRegister(apuTime(cycle), address, value);
  }
}

uint8_t exactApuReadStatus(uint64_t cycle) {
  ExactFrameCounter& f = exactFrameCounter;
  runSequencerThrough(cycle);
  runChannelsTo(cycle);
  uint8_t result = f.irqFlag ? 0x40 : 0;
  if (apuState.dmc.irqFlag) result |= 0x80;
  for (int i = 0; i < 5; ++i)
    if (apuState.channels[i]->lengthCounter != 0) result |= static_cast<uint8_t>(1 << i);
  f.irqFlag = false;
  return result;
}

void exactApuRunThrough(uint64_t cycle) {
  runSequencerThrough(cycle);
  runChannelsTo(cycle + 1);
}

uint64_t exactApuNextEvent() {
  const ExactFrameCounter& f = exactFrameCounter;
  return std::min({nextStepCycle(f), f.writeAt, nextDmcFetch()});
}

uint8_t exactApuIrqSources() {
  return static_cast<uint8_t>((exactFrameCounter.irqFlag ? irqFrameCounter : 0) |
                              (apuState.dmc.irqFlag ? irqDmc : 0));
}

void exactApuStateRestored() { parkClassicSequencer(); }

int32_t exactApuEndFrame(uint64_t cycle) {
  runSequencerThrough(cycle - 1);
  const int32_t length = apuTime(cycle);
  apuEndFrame(length);
  exactFrameCounter.base = cycle;
  parkClassicSequencer();
  return length;
}
