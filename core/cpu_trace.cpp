/*
 * Formats instructions as text lines and writes them to an output file, one trace at a time, held
 * in `trace`. A non-null file pointer is what makes a trace active; without it traceInstruction
 * and traceFrameEnding return at once. Starting and stopping call updateWatching after `trace` has
 * changed. stopTrace commits the file, whether a caller, the frame limit or a failed write ends
 * the trace.
 */
#include "core/cpu_trace.h"

#include <cstdio>
#include <memory>

#include "core/cpu.h"
#include "core/cpu_access.h"
#include "core/debugger.h"
#include "core/disassembler.h"
#include "core/frame_scheduler.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/output_file.h"

namespace {

struct Trace {
  std::unique_ptr<OutputFile> file;
  std::string path;
  int framesLeft = 0;  // 0: no limit
  uint64_t cycleBase = 0;
  uint64_t lines = 0;
};

Trace trace;
bool traceFailed = false;  // the last trace ended early, unwritten
std::string writtenPath;
uint64_t writtenLines = 0;

void reportTraceProblem(const std::string& path, const std::string& problem) {
  reportError("Could not write the trace file " + path + ": " + problem);
}

}  // namespace

std::string traceLine(uint16_t pc, uint64_t cycles) {
  uint8_t code[3];
  // Three bytes are read whatever the instruction's length; the address wraps from $FFFF to $0000.
  for (int i = 0; i < 3; ++i) code[i] = pageRead(static_cast<uint16_t>(pc + i));
  char bytes[12];
  const int length = instructionLength(code[0]);
  for (int i = 0; i < 3; ++i)
    std::snprintf(bytes + i * 3, sizeof bytes - static_cast<size_t>(i) * 3, "%02X ", code[i]);
  // Cuts the text after the instruction's own bytes and drops the trailing space: length 2 ends it
  // at index 5, as in "A9 01".
  bytes[length * 3 - 1] = '\0';
  // An undocumented instruction's mark takes the space before it: " LDA", "*LAX".
  std::string text = instructionText(pc, code) + accessText(code);
  if (text[0] != '*') text.insert(0, 1, ' ');
  const CpuRegisters& r = machine.cpu;
  const FramePosition position = framePosition(machine.cycleCount);
  char line[160];
  std::snprintf(line, sizeof line,
                "%04X  %-8s %-32s A:%02X X:%02X Y:%02X P:%02X SP:%02X PPU:%3d,%3d CYC:%llu", pc,
                bytes, text.c_str(), r.a, r.x, r.y, composeStatus(false), r.s, position.scanline,
                position.dot, static_cast<unsigned long long>(cycles));
  return line;
}

bool startTrace(const std::string& path, int frames) {
  auto file = std::make_unique<OutputFile>(path);
  if (!file->isOpen()) {
    reportTraceProblem(path, file->problem());
    return false;
  }
  traceFailed = false;
  // A failed open returns before this and leaves a running trace untouched; a successful one
  // replaces that trace without committing it.
  trace = Trace{std::move(file), path, frames > 0 ? frames : 0, 0, 0};
  updateWatching();
  return true;
}

bool stopTrace() {
  if (!trace.file) {
    // An early failure is told once: the next call without a trace returns true.
    const bool failed = traceFailed;
    traceFailed = false;
    return !failed;
  }
  const bool written = trace.file->commit();
  if (written) {
    writtenPath = trace.path;
    writtenLines = trace.lines;
  } else {
    reportTraceProblem(trace.path, trace.file->problem());
  }
  trace = Trace{};
  updateWatching();
  return written;
}

bool traceActive() { return trace.file != nullptr; }

const std::string& lastTracePath() { return writtenPath; }

uint64_t lastTraceLines() { return writtenLines; }

void traceInstruction(uint16_t pc) {
  if (!trace.file) return;
  std::string line = traceLine(pc, trace.cycleBase + machine.cycleCount);
  line += '\n';
  if (!trace.file->write(line.data(), line.size())) {
    // A full disk, or the reader of a pipe has gone: nothing more can arrive.
    stopTrace();
    traceFailed = true;
    return;
  }
  ++trace.lines;
}

void traceFrameEnding() {
  if (!trace.file) return;
  // Adds the target, not the count, so an overrun stays in the rebased counter: target 100 and
  // count 103 carry on as 100 + 3.
  trace.cycleBase += machine.cycleTarget;
  if (trace.framesLeft > 0 && --trace.framesLeft == 0) stopTrace();
}

void dropTrace() {
  trace = Trace{};
  traceFailed = false;
  writtenPath.clear();
  writtenLines = 0;
}
