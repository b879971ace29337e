#include "apu/apu_state_text.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "apu/apu_channels.h"

namespace {

// Walks the saved fields in file order. A visitor offers:
//   number(field, lo, hi)     an integer that must lie in [lo, hi]
//   oneOf(field, {values})    an integer that must be one of the values
//   flag(field)               a boolean, 0 or 1 in the file
//   mask(field)               0 or all ones, written as 0 or -1
//   endLine()                 the end of a group
template <typename Visitor>
void visitBase(ApuChannel& channel, int32_t maxPeriod, int32_t minPeriod, int32_t maxLength,
               Visitor& v) {
  v.flag(channel.enabled);
  // A negative delay would make a run loop step through a huge span.
  v.number(channel.delay, 0, 1 << 20);
  v.number(channel.period, minPeriod, maxPeriod);
  v.number(channel.lengthCounter, 0, maxLength);
  v.flag(channel.lengthEnabled);
  v.endLine();
}

template <typename Visitor>
void visitEnvelope(EnvelopeChannel& channel, Visitor& v) {
  v.number(channel.volume, 0, 15);
  v.flag(channel.useEnvelope);
  v.flag(channel.envelopeStart);
  v.number(channel.envelopeLevel, 0, 15);
  v.number(channel.envelopeCounter, 0, 16);
  v.number(channel.envelopePeriod, 1, 16);
  v.flag(channel.envelopeLoop);
  v.endLine();
}

template <typename Visitor>
void visitPulse(PulseChannel& pulse, Visitor& v) {
  visitBase(pulse, 0x7FF, 0, 254, v);
  visitEnvelope(pulse, v);
  v.number(pulse.phase, 0, 7);
  v.oneOf(pulse.dutyOffset, {0, 6});
  v.oneOf(pulse.duty, {1, 2, 4, 6});
  v.number(pulse.sweepCounter, 0, 8);
  v.number(pulse.sweepPeriod, 0, 8);
  v.number(pulse.sweepShift, 0, 7);
  v.mask(pulse.sweepNegate);
  v.flag(pulse.sweepReload);
  v.endLine();
}

template <typename Visitor>
void visitApu(ApuState& state, Visitor& v) {
  // Between frames the next step is never behind the frame's start and lies
  // about one step period ahead.
  v.number(state.nextStepHalf, 0, 1 << 17);
  v.number(state.stepIndex, 0, 4);
  v.number(state.stepReload, 3, 4);
  v.flag(state.frameIrqFlag);
  v.flag(state.frameIrqEnabled);
  v.endLine();

  visitPulse(state.pulse1, v);
  visitPulse(state.pulse2, v);
  v.endLine();

  TriangleChannel& triangle = state.triangle;
  visitBase(triangle, 0x7FF, 0, 254, v);
  v.number(triangle.phase, 1, 32);
  v.number(triangle.linearCounter, 0, 127);
  v.number(triangle.linearReload, 0, 127);
  v.flag(triangle.linearReloadFlag);
  v.flag(triangle.spareFlag);
  v.endLine();

  NoiseChannel& noise = state.noise;
  visitBase(noise, 0x7FFF, 1, 254, v);
  visitEnvelope(noise, v);
  v.number(noise.shiftRegister, 0, 0x7FFF);
  v.oneOf(noise.feedbackShift, {8, 13});
  v.endLine();

  DmcChannel& dmc = state.dmc;
  visitBase(dmc, 1024, 1, 255 * 16 + 1, v);
  v.number(dmc.dac, 0, 127);
  v.flag(dmc.silence);
  v.number(dmc.shiftBits, 0, 255);
  v.number(dmc.bitsRemaining, 1, 8);
  v.number(dmc.sampleByte, 0, 255);
  v.flag(dmc.bufferEmpty);
  v.number(dmc.address, 0, 0x7FFF);
  v.flag(dmc.loop);
  v.number(dmc.sampleStart, 0, 0x7FFF);
  v.number(dmc.sampleLength, 1, 255 * 16 + 1);
  v.flag(dmc.irqFlag);
  v.flag(dmc.irqEnabled);
  v.endLine();
}

struct TextWriter {
  std::FILE* file;
  void number(int32_t& field, int32_t, int32_t) { std::fprintf(file, "%d ", field); }
  void oneOf(int32_t& field, std::initializer_list<int32_t>) { std::fprintf(file, "%d ", field); }
  void flag(bool& field) { std::fprintf(file, "%d ", field ? 1 : 0); }
  void mask(int32_t& field) { std::fprintf(file, "%d ", field ? -1 : 0); }
  void endLine() { std::fputc('\n', file); }
};

constexpr int maxFields = 96;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// First pass: parses and checks every value without touching the APU.
struct TextParser {
  std::FILE* file;
  int64_t values[maxFields] = {};
  int count = 0;
  bool ok = true;

  bool next(int64_t& out) {
    if (!ok || count >= maxFields) return ok = false;
    int c;
    do c = std::getc(file);
    while (isSpace(c));
    bool negative = false;
    if (c == '-' || c == '+') {
      negative = c == '-';
      c = std::getc(file);
    }
    if (c < '0' || c > '9') return ok = false;
    int64_t value = 0;
    // Huge numbers saturate far outside every field's range.
    constexpr int64_t ceiling = int64_t{1} << 40;
    for (; c >= '0' && c <= '9'; c = std::getc(file))
      if (value < ceiling) value = value * 10 + (c - '0');
    if (c != EOF) {
      if (!isSpace(c)) return ok = false;
      std::ungetc(c, file);
    }
    out = negative ? -value : value;
    return true;
  }
  void store(int64_t value, bool valid) {
    if (!valid) ok = false;
    if (ok) values[count++] = value;
  }
  void number(int32_t&, int32_t lo, int32_t hi) {
    int64_t value;
    if (next(value)) store(value, value >= lo && value <= hi);
  }
  void oneOf(int32_t&, std::initializer_list<int32_t> allowed) {
    int64_t value;
    if (!next(value)) return;
    bool valid = false;
    for (int32_t candidate : allowed) valid = valid || value == candidate;
    store(value, valid);
  }
  void flag(bool&) {
    int64_t value;
    if (next(value)) store(value != 0, true);
  }
  void mask(int32_t&) {
    int64_t value;
    if (next(value)) store(value != 0 ? -1 : 0, true);
  }
  void endLine() {}
};

// Second pass: stores the checked values.
struct TextApplier {
  const int64_t* values;
  int index = 0;
  void number(int32_t& field, int32_t, int32_t) { field = static_cast<int32_t>(values[index++]); }
  void oneOf(int32_t& field, std::initializer_list<int32_t>) {
    field = static_cast<int32_t>(values[index++]);
  }
  void flag(bool& field) { field = values[index++] != 0; }
  void mask(int32_t& field) { field = static_cast<int32_t>(values[index++]); }
  void endLine() {}
};

// The section ends with the line feed after the last value.
bool endOfSection(std::FILE* file) {
  for (;;) {
    const int c = std::getc(file);
    if (c == '\n' || c == EOF) return true;
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
}

}  // namespace

void writeApuText(std::FILE* file) {
  TextWriter writer{file};
  visitApu(apuState, writer);
}

bool readApuText(std::FILE* file, ApuTextValues& out) {
  TextParser parser{file};
  visitApu(apuState, parser);
  if (!parser.ok || !endOfSection(file)) return false;
  // Combinations that no register write produces and whose interrupt time
  // would never be reached: frame interrupts in five-step mode, DMC interrupts
  // of a looping sample.
  constexpr int stepReloadField = 2, frameIrqEnabledField = 4;
  constexpr int dmcLoopField = 81, dmcIrqEnabledField = 85;
  static_assert(dmcIrqEnabledField + 1 == apuTextFieldCount,
                "the DMC's interrupt flag is the last value");
  if (parser.count != apuTextFieldCount) return false;
  const int64_t* values = parser.values;
  if (values[frameIrqEnabledField] != 0 && values[stepReloadField] != 3) return false;
  if (values[dmcLoopField] != 0 && values[dmcIrqEnabledField] != 0) return false;
  std::copy(values, values + apuTextFieldCount, out.values);
  return true;
}

void applyApuText(const ApuTextValues& text) {
  TextApplier applier{text.values};
  visitApu(apuState, applier);
}

bool readApuText(std::FILE* file) {
  ApuTextValues text;
  if (!readApuText(file, text)) return false;
  applyApuText(text);
  return true;
}
