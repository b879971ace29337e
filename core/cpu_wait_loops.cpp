// Wait loops: telling a loop that only polls memory from any other, by
// running one turn of it on a copy of the registers, and remembering the
// last one found with every byte its turn read (its code included, which a
// patch or the companion editor may change), so that coming back to it costs
// a few comparisons.
#include "core/cpu_instructions.h"

namespace cpu6502 {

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

// The longest turn tried.
constexpr int turnInstructions = 8;

struct ByteRead {
  uint16_t address;
  uint8_t value;
};

// Every register, the seldom used flags in the machine's record included.
struct RegisterValues {
  unsigned a, x, y, s, negative, notZero, carry;
  uint8_t overflow, decimal, interruptDisable;
  bool operator==(const RegisterValues&) const = default;
};

RegisterValues valuesOf(const LocalRegisters& r) {
  return RegisterValues{r.a,       r.x,     r.y,        r.s,       r.negative,
                        r.notZero, r.carry, r.overflow, r.decimal, r.interruptDisable};
}

// A loop found to wait: where, with which registers, what a turn costs and
// every byte its turn read: code, data, the pointers of indirect modes.
struct KnownLoop {
  uint32_t head = 0x10000;
  uint16_t branch = 0;
  RegisterValues registers{};
  uint32_t turnCycles = 0;
  ByteRead reads[turnInstructions * 6] = {};
  int readCount = 0;

  void note(uint16_t address) { reads[readCount++] = ByteRead{address, pageRead(address)}; }
};

KnownLoop known;
uint32_t lastRefusedHead = 0x10000;

// Notes the data bytes the instruction reads in `loop`. Whether the
// instruction only changes the registers and reads memory that nothing but
// the CPU's own writes can change: no write, no stack, no register read, no
// interrupt.
bool noteReads(const LocalRegisters& r, const uint8_t* code, KnownLoop& loop) {
  const OpcodeInfo info = opcodeTable[code[0]];
  for (int i = 0; i < lengthOf(info.mode); ++i) loop.note(static_cast<uint16_t>(r.pc + i));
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
        loop.note(pointer);
        loop.note(static_cast<uint8_t>(pointer + 1));
      }
      loop.note(address);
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
bool runTurn(CpuCore& trial, uint16_t head, uint16_t span, KnownLoop& loop) {
  for (int n = 0; n < turnInstructions; ++n) {
    uint8_t spare[3];
    const uint8_t* code = instructionBytes(trial.r.pc, spare);
    if (!noteReads(trial.r, code, loop)) return false;
    step<TrialCpu>(trial, code[0]);
    if (trial.r.pc == head) return true;
    if (static_cast<uint16_t>(trial.r.pc - head) > span) return false;
  }
  return false;
}

// Whether the loop at `head` is the known one, with the same registers and
// the same bytes to read: then its turn is the same.
bool isKnown(const LocalRegisters& r, uint16_t branch) {
  const KnownLoop& k = known;
  if (k.head != r.pc || k.branch != branch || !(k.registers == valuesOf(r))) return false;
  for (int i = 0; i < k.readCount; ++i)
    if (pageRead(k.reads[i].address) != k.reads[i].value) return false;
  return true;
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

uint32_t idleLoopCycles(LocalRegisters r, uint16_t branch) {
  if (isKnown(r, branch)) return known.turnCycles;
  const auto head = static_cast<uint16_t>(r.pc);
  const RegisterValues before = valuesOf(r);
  KnownLoop loop;
  CpuCore trial{r, 0, ~0u};
  const bool cameBack = runTurn(trial, head, static_cast<uint16_t>(branch - head), loop);
  // The seldom used flags live in the machine's record: compared, then put back.
  const bool same = cameBack && valuesOf(trial.r) == before;
  machine.cpu.overflow = before.overflow;
  machine.cpu.decimal = before.decimal;
  machine.cpu.interruptDisable = before.interruptDisable;
  if (!same) return refuse(head);
  lastRefusedHead = 0x10000;
  loop.head = head;
  loop.branch = branch;
  loop.registers = before;
  loop.turnCycles = trial.cycles;
  known = loop;
  return trial.cycles;
}

}  // namespace cpu6502
