#include "core/cpu_wait_loops.h"

#include "core/cpu_instructions.h"

namespace cpu6502 {

IdleLoop knownIdleLoop;
uint32_t idleLoopRefused = 0x10000;

namespace {

// A turn is run with no hook and no further wait-loop test.
struct TrialCpu {
  static constexpr bool logging = false;
  static constexpr bool observing = false;
  static constexpr bool skipsWaitLoops = false;
  static constexpr bool keepsEffectiveAddress = false;
  static void markInstruction(uint16_t, int, bool) {}
  static void markData(uint32_t, uint16_t) {}
  static void markTarget(uint16_t, uint16_t) {}
};

uint32_t lastRefusedHead = 0x10000;

void note(IdleLoop& loop, uint16_t address) {
  loop.reads[loop.readCount++] = IdleLoop::ByteRead{address, pageRead(address)};
}

// Notes the bytes the instruction at r.pc reads: its own, its data, the
// pointer of an indirect mode. Whether it only changes the registers and reads
// memory that nothing but the CPU's own writes can change: no write, no
// stack, no register read, no interrupt.
bool noteReads(const LocalRegisters& r, const uint8_t* code, IdleLoop& loop) {
  const OpcodeInfo info = opcodeTable[code[0]];
  for (int i = 0; i < lengthOf(info.mode); ++i) note(loop, static_cast<uint16_t>(r.pc + i));
  switch (accessOf(info.op)) {
    case Access::read: {
      if (info.mode == Mode::implied) return true;
      if (info.mode == Mode::immediate) return !isRegisterAddress(static_cast<uint16_t>(r.pc + 1));
      const auto address = static_cast<uint16_t>(*dataAddress(
          info.mode, code, static_cast<uint8_t>(r.x), static_cast<uint8_t>(r.y), internalRam()));
      if (isRegisterAddress(address)) return false;
      if (info.mode == Mode::indirectX || info.mode == Mode::indirectY) {
        const auto pointer =
            static_cast<uint8_t>(code[1] + (info.mode == Mode::indirectX ? r.x : 0));
        note(loop, pointer);
        note(loop, static_cast<uint8_t>(pointer + 1));
      }
      note(loop, address);
      return true;
    }
    case Access::write:
      return false;
    case Access::readModifyWrite:
      return info.mode == Mode::accumulator;
    case Access::none:
      break;
  }
  switch (info.op) {
    case Op::jmp:
      return info.mode == Mode::absolute;
    case Op::jsr:
    case Op::rts:
    case Op::rti:
    case Op::brk:
    case Op::pha:
    case Op::php:
    case Op::pla:
    case Op::plp:
    case Op::jam:
      return false;
    default:
      return true;  // branches, transfers, increments of X and Y, flags
  }
}

// Runs one turn from `head` on `trial`, noting its reads in `loop`: whether
// it came back to the head with nothing but register changes on the way,
// within the loop's bytes.
bool runTurn(CpuCore& trial, uint16_t head, uint16_t span, IdleLoop& loop) {
  for (int n = 0; n < idleTurnInstructions; ++n) {
    uint8_t spare[3];
    const uint8_t* code = instructionBytes(trial.r.pc, spare);
    if (!noteReads(trial.r, code, loop)) return false;
    step<TrialCpu>(trial, code[0]);
    if (trial.r.pc == head) return true;
    if (static_cast<uint16_t>(trial.r.pc - head) > span) return false;
  }
  return false;
}

void keepRegisters(IdleLoop& loop, const LocalRegisters& r) {
  loop.a = r.a;
  loop.x = r.x;
  loop.y = r.y;
  loop.s = r.s;
  loop.negative = r.negative;
  loop.notZero = r.notZero;
  loop.carry = r.carry;
  loop.overflow = r.overflow;
  loop.decimal = r.decimal;
  loop.interruptDisable = r.interruptDisable;
}

uint32_t refuse(uint16_t head) {
  if (head == lastRefusedHead) {
    idleLoopRefused = head;
  } else {
    lastRefusedHead = head;
    idleLoopRefused = 0x10000;
  }
  return 0;
}

}  // namespace

uint32_t tryIdleLoop(LocalRegisters r, uint16_t branch) {
  const auto head = static_cast<uint16_t>(r.pc);
  IdleLoop loop;
  loop.head = head;
  loop.branch = branch;
  keepRegisters(loop, r);
  CpuCore trial{r, 0, ~0u};
  const bool cameBack = runTurn(trial, head, static_cast<uint16_t>(branch - head), loop);
  // The seldom used flags live in the machine's record, where the turn left
  // them: kept, compared, then put back.
  IdleLoop after;
  keepRegisters(after, trial.r);
  machine.cpu.overflow = loop.overflow;
  machine.cpu.decimal = loop.decimal;
  machine.cpu.interruptDisable = loop.interruptDisable;
  if (!cameBack || after.a != loop.a || after.x != loop.x || after.y != loop.y ||
      after.s != loop.s || after.negative != loop.negative || after.notZero != loop.notZero ||
      after.carry != loop.carry || after.overflow != loop.overflow ||
      after.decimal != loop.decimal || after.interruptDisable != loop.interruptDisable)
    return refuse(head);
  lastRefusedHead = 0x10000;
  loop.turnCycles = trial.cycles;
  knownIdleLoop = loop;
  return trial.cycles;
}

}  // namespace cpu6502
