/*
 * Records executed instructions through a CPU observer into a ring that overwrites its oldest
 * record once full. Starting clears the ring and registers the observer; stopping only removes the
 * observer, so the records can still be read until a reset or the next successful start.
 */
#include "core/trace_ring.h"

#include <optional>

#include "cart/image.h"
#include "core/beam_position.h"
#include "core/code_data_log.h"
#include "core/cpu.h"
#include "core/cpu_access.h"
#include "core/cpu_log.h"
#include "core/debug_expression.h"
#include "core/machine_interface.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"

namespace {

std::vector<TraceRecord> ring;
// The slot written next; in a full ring it also holds the oldest record.
size_t next = 0;
uint64_t total = 0;
size_t capacity = 0;
std::optional<DebugExpression> condition;
bool newCodeOnly = false;
// The instructions already seen run, by PRG ROM position and by CPU address below $8000.
std::vector<bool> seenPrg, seenLow;
int observerId = 0;

// Asking also marks the instruction as seen, so a second call for the same one gives true.
bool seenBefore(uint16_t pc) {
  if (const std::optional<uint32_t> position = prgPositionOf(pc); position) {
    if (*position >= seenPrg.size()) return false;
    const bool seen = seenPrg[*position];
    seenPrg[*position] = true;
    return seen;
  }
  const bool seen = seenLow[pc & 0x7FFF];
  seenLow[pc & 0x7FFF] = true;
  return seen;
}

bool executed(void*, CpuAccess, uint16_t pc, uint8_t opcode) {
  // The condition comes before seenBefore, so an instruction it rejects is not marked and can
  // still be kept later.
  if (condition && !condition->holds(ExpressionContext{pc, opcode})) return false;
  if (newCodeOnly && seenBefore(pc)) return false;
  const CpuRegisters& r = machine.cpu;
  const FramePosition at = beamPosition();
  TraceRecord record{
      pc,
      {opcode, pageRead(static_cast<uint16_t>(pc + 1)), pageRead(static_cast<uint16_t>(pc + 2))},
      r.a,
      r.x,
      r.y,
      composeStatus(false),
      r.s,
      static_cast<int16_t>(at.scanline),
      static_cast<int16_t>(at.dot),
      frameCycles(),
      static_cast<uint32_t>(frameCounts.frames)};
  if (ring.size() < capacity)
    ring.push_back(record);
  else
    ring[next] = record;
  next = (next + 1) % capacity;
  ++total;
  return false;
}

// What the code/data log saw run counts as logged before.
void seedFromCodeDataLog() {
  seenPrg.assign(machine.imageLoaded ? imageInfo.prgBytes : 0, false);
  seenLow.assign(0x8000, false);
  for (uint32_t position = 0; position < seenPrg.size(); ++position)
    seenPrg[position] = codeDataLogSawInstructionAt(position);
}

}  // namespace

bool startTraceRing(const TraceSettings& settings, std::string& error) {
  stopTraceRing();
  condition.reset();
  if (!settings.condition.empty()) {
    ExpressionError problem;
    condition = parseExpression(settings.condition, problem);
    if (!condition) {
      error = "the condition: " + errorText(problem);
      return false;
    }
  }
  // At least 1, because the ring index is taken modulo the capacity.
  capacity = settings.capacity == 0 ? 1 : settings.capacity;
  ring.clear();
  ring.reserve(capacity);
  next = 0;
  total = 0;
  newCodeOnly = settings.newCodeOnly;
  if (newCodeOnly) seedFromCodeDataLog();
  // Registered last, once the condition, ring and seen marks that executed() uses are ready.
  observerId = addCpuObserver(CpuObserver{accessExecute, 0x0000, 0xFFFF, executed, nullptr});
  return true;
}

void stopTraceRing() {
  removeCpuObserver(observerId);
  observerId = 0;
}

bool traceRingActive() { return observerId != 0; }

std::vector<TraceRecord> newestTraceRecords(size_t count) {
  count = std::min(count, ring.size());
  // Also keeps the modulo below from dividing by a capacity of 0, its value before the first
  // start.
  if (count == 0) return {};
  std::vector<TraceRecord> records;
  records.reserve(count);
  // The oldest of the ring sits at `next` once it is full.
  const size_t start =
      ring.size() < capacity ? ring.size() - count : (next + capacity - count) % capacity;
  for (size_t i = 0; i < count; ++i) records.push_back(ring[(start + i) % ring.size()]);
  return records;
}

std::vector<TraceRecord> traceRecords() { return newestTraceRecords(ring.size()); }

uint64_t traceRingTotal() { return total; }

void resetTraceRing() {
  stopTraceRing();
  ring.clear();
  next = 0;
  total = 0;
  condition.reset();
}
