/*
 * Decides at instruction boundaries whether the machine stops, and remembers why it did. A command
 * such as stepInto only stores a goal; debuggerStopsBefore, asked before an instruction runs,
 * tests that goal and the undefined-opcode breakpoints. A stop goes through stopBefore, which
 * records the reason and clears both the goal and the machine's running flag, and debuggerHalted
 * then tells the listener. debugWatching has to be recomputed when the goal, the breakpoints or
 * the trace change.
 */
#include "core/debugger.h"

#include <cstdio>

#include "core/breakpoints.h"
#include "core/cpu.h"
#include "core/cpu_access.h"
#include "core/cpu_instructions.h"
#include "core/cpu_trace.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"

bool debugWatching = false;

namespace {

// Where the machine is to stop next, besides the breakpoints.
struct Goal {
  enum Kind {
    none,
    nextBoundary,
    returnTo,
    leaveRoutine,
    frameStart,
    scanline,
    address
  } kind = none;
  StopReason reason = StopReason::step;
  uint16_t pc = 0;          // returnTo: the address after the JSR; address: where to stop
  uint8_t s = 0;            // returnTo, leaveRoutine: S when the step began
  int line = 0;             // scanline
  bool leftLine = false;    // scanline: the machine has been on another line since
  bool frameBegun = false;  // frameStart
};

Goal goal;
DebugStop stop;
// The instruction the machine stopped before runs first when it goes on, and
// its breakpoint must not stop it a second time.
bool stoppedBefore = false;
void (*stopListener)() = nullptr;

uint8_t opcodeAt(uint16_t pc) { return pageRead(pc); }

void setGoal(Goal next) {
  // The whole goal is replaced, so marks such as frameBegun from an earlier one are dropped.
  // Watching depends on goal.kind and is therefore recomputed afterwards.
  goal = next;
  updateWatching();
}

// Whether the step under way ends before the instruction at `pc`. `resumed`:
// this is the instruction the machine stopped before.
bool goalReached(uint16_t pc, bool resumed) {
  const CpuRegisters& r = machine.cpu;
  switch (goal.kind) {
    case Goal::none:
      return false;
    case Goal::nextBoundary:
      // The instruction the machine stands on runs first and the stop comes at the following
      // boundary; a machine already running stops at the very next one.
      return !resumed;
    case Goal::returnTo:
      // The test of S keeps a recursive call from ending the step: it reaches the same address
      // with a lower S than the step began with.
      return pc == goal.pc && r.s >= goal.s;
    case Goal::leaveRoutine: {
      // Routines called from this one return with a lower S: if the step began at $FB, a nested
      // RTS runs at $F9 and is passed over. The matching return must still run, so the goal turns
      // into nextBoundary and the stop comes one instruction later.
      const cpu6502::Op op = cpu6502::opcodeTable[opcodeAt(pc)].op;
      // The return that finds the stack as high as the routine left it.
      if ((op == cpu6502::Op::rts || op == cpu6502::Op::rti) && r.s >= goal.s)
        goal.kind = Goal::nextBoundary;
      return false;
    }
    case Goal::frameStart:
      return goal.frameBegun && !resumed;
    case Goal::address:
      // Running to the address the machine already stands on waits until it comes back there.
      return pc == goal.pc && !resumed;
    case Goal::scanline: {
      if (framePosition(machine.cycleCount).scanline != goal.line) {
        goal.leftLine = true;
        return false;
      }
      return goal.leftLine;
    }
  }
  return false;
}

void stopBefore(uint16_t pc, StopReason reason, int breakpoint) {
  stop = DebugStop{reason, breakpoint, pc};
  stoppedBefore = true;
  goal = Goal{};
  machine.running = false;
  updateWatching();
}

}  // namespace

void updateWatching() {
  debugWatching = goal.kind != Goal::none || undefinedOpcodeWatched() || traceActive();
}

void requestBreak() { setGoal(Goal{Goal::nextBoundary, StopReason::request}); }

void stepInto() { setGoal(Goal{Goal::nextBoundary}); }

void stepOver() {
  const uint16_t pc = machine.cpu.pc;
  if (cpu6502::opcodeTable[opcodeAt(pc)].op != cpu6502::Op::jsr) return stepInto();
  // A JSR is three bytes long, so one at $C000 sets the goal to $C003. S is taken before the call
  // pushes its return address.
  setGoal(Goal{Goal::returnTo, StopReason::step, static_cast<uint16_t>(pc + 3), machine.cpu.s});
}

void stepOut() { setGoal(Goal{Goal::leaveRoutine, StopReason::step, 0, machine.cpu.s}); }

void runToNextFrame() { setGoal(Goal{Goal::frameStart, StopReason::frame}); }

void runToScanline(int line) {
  Goal next{Goal::scanline, StopReason::scanline};
  next.line = line;
  next.leftLine = framePosition(machine.cycleCount).scanline != line;
  setGoal(next);
}

void runToAddress(uint16_t pc) { setGoal(Goal{Goal::address, StopReason::address, pc}); }

void continueToBreakpoint() { setGoal(Goal{}); }

bool debuggerStopPending() { return goal.kind != Goal::none; }

const DebugStop& lastStop() { return stop; }

std::string stopText() {
  switch (stop.reason) {
    case StopReason::none:
      return "";
    case StopReason::breakpoint: {
      const std::vector<Breakpoint>& list = breakpoints();
      std::string text = "Breakpoint";
      // The list may have changed since the stop, so the saved place is checked before it is used.
      if (stop.breakpoint >= 0 && static_cast<size_t>(stop.breakpoint) < list.size())
        text += " " + std::to_string(stop.breakpoint + 1) + ": " +
                breakpointText(list[static_cast<size_t>(stop.breakpoint)]);
      return text;
    }
    case StopReason::step:
      return "Step";
    case StopReason::frame:
      return "Next frame";
    case StopReason::scanline:
      return "Scanline";
    case StopReason::request:
      return "Break";
    case StopReason::address:
      return "Run to cursor";
  }
  return "";
}

std::string registerText() {
  const CpuRegisters& r = machine.cpu;
  char text[64];
  std::snprintf(text, sizeof text, "A:%02X X:%02X Y:%02X S:%02X P:%02X PC:%04X", r.a, r.x, r.y, r.s,
                composeStatus(false), r.pc);
  return text;
}

std::string flagText() {
  const uint8_t p = composeStatus(false);
  const std::pair<const char*, uint8_t> flags[] = {{"Negative", 0x80}, {"Overflow", 0x40},
                                                   {"Decimal", 0x08},  {"Interrupt", 0x04},
                                                   {"Zero", 0x02},     {"Carry", 0x01}};
  std::string text;
  for (const auto& [name, bit] : flags) {
    if (!text.empty()) text += "  ";
    text += std::string(name) + ((p & bit) ? " 1" : " 0");
  }
  return text;
}

void setDebugStopListener(void (*listener)()) { stopListener = listener; }

bool debuggerStopsBefore(uint16_t pc) {
  // Read before the mark is cleared, since the exemption holds for one boundary only. pc must
  // match too, so execution that continues elsewhere gets none.
  const bool resumed = stoppedBefore && pc == stop.pc;
  stoppedBefore = false;
  const int breakpoint = undefinedOpcodeBreakpointAt(pc);
  // The goal is tested before the breakpoint, so a step that ends on a breakpoint is reported as a
  // step.
  if (goalReached(pc, resumed)) {
    stopBefore(pc, goal.reason, -1);
    return true;
  }
  if (breakpoint >= 0 && !resumed) {
    stopBefore(pc, StopReason::breakpoint, breakpoint);
    return true;
  }
  // Reached only when the instruction is about to run, so one the machine stopped before is traced
  // once, when it goes on.
  traceInstruction(pc);
  return false;
}

void debuggerFrameStarted() { goal.frameBegun = true; }

void debuggerFrameEnding() { traceFrameEnding(); }

void debuggerHalted() {
  // A breakpoint's observer stopped the machine: it stands before the next instruction.
  if (const int breakpoint = takeBreakpointHit(); breakpoint >= 0)
    stopBefore(machine.cpu.pc, StopReason::breakpoint, breakpoint);
  // Called after the stop is recorded, so a listener that reads lastStop() gets the current one.
  if (stopListener) stopListener();
}

void resetDebugger() {
  goal = Goal{};
  stop = DebugStop{};
  stoppedBefore = false;
  setBreakpoints({});
  dropTrace();
  // Comes last because it reads the goal, breakpoints and trace cleared above. The stop listener
  // stays set.
  updateWatching();
}
