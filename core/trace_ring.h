// The last N instructions the CPU ran, kept in memory while started (for
// the trace logger window): each with its bytes, the registers before it,
// where the beam was and the frame. A condition (core/debug_expression.h)
// chooses which are kept, and so may the wish for code not logged before:
// instructions neither the code/data log nor this trace has seen run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TraceRecord {
  uint16_t pc;
  uint8_t bytes[3];
  uint8_t a, x, y, p, s;
  int16_t scanline, dot;
  uint32_t cycle;  // since the frame began
  uint32_t frame;
};

struct TraceSettings {
  size_t capacity = 30000;
  std::string condition;  // empty: every instruction
  bool newCodeOnly = false;
};

// False, with the reason (a condition that does not read), when it cannot start.
bool startTraceRing(const TraceSettings& settings, std::string& error);
void stopTraceRing();
bool traceRingActive();
// The kept instructions, oldest first.
std::vector<TraceRecord> traceRecords();
// The newest `count` of them, oldest first.
std::vector<TraceRecord> newestTraceRecords(size_t count);
uint64_t traceRingTotal();  // kept since the start, the ones pushed out included
void resetTraceRing();
