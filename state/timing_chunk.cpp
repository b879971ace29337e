/*
 * Saves and restores the exact timing model's machine state as one flat run of bytes, and passes
 * the dot PPU's chunk on to its own functions. Saving copies the live globals into a TimingFields
 * and writes it out. Checking parses the bytes into the file's single `staged` copy, and loading
 * installs that copy without looking at the bytes again, so a successful check must come just
 * before each load.
 */
#include "state/timing_chunk.h"

#include "apu/apu_channels.h"
#include "apu/exact_apu.h"
#include "cart/board_lines.h"
#include "core/exact_machine.h"
#include "core/timing_model.h"
#include "ppu/dot_ppu_chunk.h"

namespace {

constexpr uint8_t chunkVersion = 1;
constexpr uint8_t exactModel = 1;
// Between frames the sound unit's time is within a frame of its base; a
// stopped frame runs a little longer. Anything far beyond is no state.
constexpr int64_t longestFrameCycles = 1 << 20;

class ChunkWriter {
 public:
  explicit ChunkWriter(std::vector<uint8_t>& out) : out_(out) {}
  void byte(uint8_t value) { out_.push_back(value); }
  void flag(bool value) { byte(value ? 1 : 0); }
  void word(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<uint8_t>(value >> (8 * i)));
  }

 private:
  std::vector<uint8_t>& out_;
};

// Failure sticks: once a byte is missing or a value is refused, `ok_` stays false. Callers can
// therefore read all fields in a row and ask whole() once at the end.
class ChunkReader {
 public:
  explicit ChunkReader(ChunkBytes bytes) : bytes_(bytes) {}
  // Past the end this yields 0 and marks the reader as failed, without moving on.
  uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : (ok_ = false, 0); }
  bool flag() {
    const uint8_t value = byte();
    // Only 0 and 1 are accepted, the two values that ChunkWriter::flag writes.
    if (value > 1) ok_ = false;
    return value == 1;
  }
  uint64_t word(int bytes) {
    uint64_t value = 0;
    // The byte is widened before the shift, which reaches 56 bits for an 8-byte word.
    for (int i = 0; i < bytes; ++i) value |= uint64_t{byte()} << (8 * i);
    return value;
  }
  // Every byte was there, every value made sense and nothing is left over.
  bool whole() const { return ok_ && at_ == bytes_.size(); }
  void refuse() { ok_ = false; }

 private:
  ChunkBytes bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// What the chunk holds, as written and as read back.
struct TimingFields {
  ExactMachine m;
  ExactFrameCounter f;
  int32_t apuLastTime = 0;
};

// The fields carry no names or offsets, so read() must take them in this very order and with these
// widths. A change to the layout belongs in both functions, together with a new chunkVersion so
// that older bytes are refused.
void write(ChunkWriter& out, const TimingFields& t) {
  const ExactMachine& m = t.m;
  const ExactFrameCounter& f = t.f;
  out.byte(chunkVersion);
  out.byte(exactModel);
  out.word(m.cycle, 8);
  out.word(m.frameStart, 8);
  out.word(m.boardCycle, 8);
  for (bool b : {m.nmiLine, m.nmiPending, m.pollNmi, m.pollIrq, m.dmaPending, m.dmcRequest,
                 m.oamRequest, m.frameEnded})
    out.flag(b);
  out.byte(m.irqSources);
  out.byte(m.dataBus);
  out.byte(m.oamPage);
  out.word(m.dmcAddress, 2);
  out.word(m.dmcRequestCycle, 8);
  for (int pad = 0; pad < 2; ++pad) {
    out.word(m.padReadCycle[pad], 8);
    out.byte(m.padReadValue[pad]);
  }
  out.word(f.base, 8);
  out.word(f.sequenceStart, 8);
  out.word(f.writeAt, 8);
  out.word(f.lengthClockedAt, 8);
  out.byte(f.step);
  for (bool b : {f.fiveStep, f.irqInhibit, f.irqFlag, f.triangleHalted}) out.flag(b);
  out.byte(f.lastWrite);
  out.byte(f.writeValue);
  for (int32_t length : f.lengthBefore) out.word(static_cast<uint32_t>(length), 4);
  out.word(static_cast<uint32_t>(t.apuLastTime), 4);
}

// The DMC reads sample bytes from $8000-$FFFF; until its first read the
// address is the power-up's 0.
bool dmcAddressHeld(const ExactMachine& m) {
  // 0xC000 passes and 0x4000 does not; 0 passes only while no DMC request is pending.
  return (m.dmcAddress & 0x8000) != 0 || (m.dmcAddress == 0 && !m.dmcRequest);
}

// Fills `t` as it goes, even when it ends up refusing, so the contents of `t` count only after a
// true result.
bool read(ChunkReader& in, TimingFields& t) {
  ExactMachine& m = t.m;
  ExactFrameCounter& f = t.f;
  if (in.byte() != chunkVersion || in.byte() != exactModel) return false;
  m.cycle = in.word(8);
  m.frameStart = in.word(8);
  m.boardCycle = in.word(8);
  for (bool* b : {&m.nmiLine, &m.nmiPending, &m.pollNmi, &m.pollIrq, &m.dmaPending, &m.dmcRequest,
                  &m.oamRequest, &m.frameEnded})
    *b = in.flag();
  m.irqSources = in.byte();
  m.dataBus = in.byte();
  m.oamPage = in.byte();
  m.dmcAddress = static_cast<uint16_t>(in.word(2));
  m.dmcRequestCycle = in.word(8);
  for (int pad = 0; pad < 2; ++pad) {
    m.padReadCycle[pad] = in.word(8);
    m.padReadValue[pad] = in.byte();
  }
  f.base = in.word(8);
  f.sequenceStart = in.word(8);
  f.writeAt = in.word(8);
  f.lengthClockedAt = in.word(8);
  f.step = in.byte();
  for (bool* b : {&f.fiveStep, &f.irqInhibit, &f.irqFlag, &f.triangleHalted}) *b = in.flag();
  f.lastWrite = in.byte();
  f.writeValue = in.byte();
  for (int32_t& length : f.lengthBefore) length = static_cast<int32_t>(in.word(4));
  t.apuLastTime = static_cast<int32_t>(in.word(4));
  // The values a machine can hold between two instructions.
  const int64_t sinceBase = static_cast<int64_t>(m.cycle - f.base);
  // The APU's last time is counted from the frame counter's base: with the cycle at 5000 and the
  // base at 4000 it may be 0 to 1000. A five-step sequence allows steps 0 to 4, the other 0 to 5,
  // and the sequence may start up to 4 cycles ahead of the current one.
  const bool sane =
      m.frameStart <= m.cycle && f.base <= m.cycle && sinceBase <= longestFrameCycles &&
      m.cycle - m.frameStart <= longestFrameCycles && f.sequenceStart <= m.cycle + 4 &&
      f.step < (f.fiveStep ? 5 : 6) &&
      (m.irqSources & ~(irqFrameCounter | irqDmc | irqLatched)) == 0 &&
      dmcAddressHeld(m) && t.apuLastTime >= 0 && t.apuLastTime <= sinceBase;
  if (!sane) in.refuse();
  return in.whole();
}

// Handed from checkTimingChunk to loadTimingChunk; each check overwrites it. The live machine is
// untouched until the load.
TimingFields staged;

}  // namespace

bool saveTimingChunk(std::vector<uint8_t>& out) {
  // The classic machine's states stay as they always were.
  if (!exactTiming()) return false;
  ChunkWriter writer(out);
  write(writer, TimingFields{exactMachine, exactFrameCounter, apuState.lastTime});
  return true;
}

bool checkTimingChunk(ChunkBytes bytes) {
  // Under the classic model the chunk is refused whatever it holds, which gives the row's message
  // about the other timing model.
  if (!exactTiming()) return false;
  ChunkReader reader(bytes);
  return read(reader, staged);
}

void loadTimingChunk(ChunkBytes) {
  ExactMachine& m = exactMachine;
  // The clock's rates are the TV system's, which the state does not change.
  const uint32_t ticksPerCycle = m.ticksPerCycle, ticksPerDot = m.ticksPerDot;
  // This copies the whole struct, including members that the chunk does not carry, so those that
  // must survive are saved before it and put back after it.
  m = staged.m;
  // The state begins a frame of its own.
  m.frameOpen = false;
  m.ticksPerCycle = ticksPerCycle;
  m.ticksPerDot = ticksPerDot;
  // `pal` is not in the chunk either, so it is kept in the same way.
  const bool pal = exactFrameCounter.pal;
  exactFrameCounter = staged.f;
  exactFrameCounter.pal = pal;
  apuState.lastTime = staged.apuLastTime;
  exactApuStateRestored();
  // The chunk holds no event times. The APU and PPU events are made due at the restored cycle, and
  // the board's too if it counts CPU clocks; otherwise it never comes due. scheduleEvents() runs
  // once all three are set.
  m.apuEvent = m.cycle;
  m.ppuEvent = m.cycle;
  m.boardEvent = boardLines.cpuClock ? m.cycle : neverCycle;
  scheduleEvents();
}

// Used by both the TIME and the DPPU row: the exact machine insists on both chunks, while the
// classic one does without them and refuses them when they are there.
bool timingChunkMayBeAbsent() { return !exactTiming(); }

bool saveDotPpuStateChunk(std::vector<uint8_t>& out) {
  if (!exactTiming()) return false;
  const std::vector<uint8_t> bytes = saveDotPpuChunk();
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

bool checkDotPpuStateChunk(ChunkBytes bytes) {
  // The model is tested first, so the dot PPU's own check runs only on the exact machine.
  return exactTiming() && checkDotPpuChunk(bytes.data(), bytes.size());
}

void loadDotPpuStateChunk(ChunkBytes bytes) { loadDotPpuChunk(bytes.data(), bytes.size()); }
