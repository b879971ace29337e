#include "core/cpu_wait_loops.h"

#include <algorithm>

#include "core/cpu_instructions.h"
#include "core/memory_changes.h"

uint32_t memoryChanges = 0;

namespace cpu6502 {

IdleLoop knownIdleLoops[knownIdleLoopCount];
unsigned lastIdleLoop = 0;
uint16_t refusedIdleLoops[refusedIdleLoopSlots] = {};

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

// The trials that failed in a row at a head, by the slot of refusedIdleLoops.
struct Failures {
  uint16_t head = 0;
  uint8_t count = 0;
};
Failures failures[refusedIdleLoopSlots];
// A loop that stops waiting fails once when it does; one that never waits
// fails every time, and is not tried again after this many.
constexpr uint8_t failuresBeforeRefusal = 8;

// An access the exact machine's bus makes to memory alone: RAM short of the
// page before $2000 (a dummy read may fall in the next page), and ROM.
bool exactBusMemory(uint16_t address) { return address < 0x1F00 || address >= 0x8000; }

void note(IdleLoop& loop, uint16_t address) {
  if (!exactBusMemory(address)) loop.exactSafe = false;
  loop.reads[loop.readCount++] = IdleLoop::ByteRead{address, pageRead(address)};
}

// Notes the bytes the instruction at r.pc reads: its own, its data, the
// pointer of an indirect mode. Whether it only changes the registers and reads
// what nothing but the CPU's own writes can change: no write, no stack, no
// register read but a PPU status read that changes nothing, no interrupt.
bool noteReads(const LocalRegisters& r, const uint8_t* code, IdleLoop& loop) {
  const OpcodeInfo info = opcodeTable[code[0]];
  for (int i = 0; i < lengthOf(info.mode); ++i) note(loop, static_cast<uint16_t>(r.pc + i));
  switch (accessOf(info.op)) {
    case Access::read: {
      if (info.mode == Mode::implied) return true;
      if (info.mode == Mode::immediate) return !isRegisterAddress(static_cast<uint16_t>(r.pc + 1));
      const auto address = static_cast<uint16_t>(*dataAddress(
          info.mode, code, static_cast<uint8_t>(r.x), static_cast<uint8_t>(r.y), internalRam()));
      if (info.mode == Mode::indirectX || info.mode == Mode::indirectY) {
        const auto pointer =
            static_cast<uint8_t>(code[1] + (info.mode == Mode::indirectX ? r.x : 0));
        note(loop, pointer);
        note(loop, static_cast<uint8_t>(pointer + 1));
      }
      // The exact CPU's dummy read before the carry lies in the base's page.
      if (info.mode == Mode::absoluteX || info.mode == Mode::absoluteY)
        loop.exactSafe &= exactBusMemory(static_cast<uint16_t>(code[1] | code[2] << 8));
      if (info.mode == Mode::indirectY)
        loop.exactSafe &= exactBusMemory(static_cast<uint16_t>(
            internalRam()[code[1]] | internalRam()[static_cast<uint8_t>(code[1] + 1)] << 8));
      if (!isRegisterAddress(address)) {
        note(loop, address);
        return true;
      }
      if ((address & 0xE007) != 0x2002 || !statusReadChangesNothing()) return false;
      loop.readsStatus = true;
      loop.status = ppu.dataLatch;
      loop.exactSafe = false;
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

// One turn from the head on `trial`: the instructions it ran, noted in
// `loop` with their reads, and whether it came back to the head with nothing
// but register changes on the way, within the loop's bytes.
struct Turn {
  OpcodeInfo ran[idleTurnInstructions];
  int count = 0;
  bool cameBack = false;
};

CpuRegisters registersOf(const LocalRegisters& r) {
  CpuRegisters m;
  m.a = static_cast<uint8_t>(r.a);
  m.x = static_cast<uint8_t>(r.x);
  m.y = static_cast<uint8_t>(r.y);
  m.s = static_cast<uint8_t>(r.s);
  m.pc = static_cast<uint16_t>(r.pc);
  m.negative = static_cast<uint8_t>(r.negative);
  m.overflow = r.overflow;
  m.decimal = r.decimal;
  m.interruptDisable = r.interruptDisable;
  m.notZero = static_cast<uint8_t>(r.notZero);
  m.carry = static_cast<uint8_t>(r.carry);
  return m;
}

Turn runTurn(CpuCore& trial, uint16_t head, uint16_t span, IdleLoop& loop) {
  Turn turn;
  while (turn.count < idleTurnInstructions) {
    uint8_t spare[3];
    const uint8_t* code = instructionBytes(trial.r.pc, spare);
    if (!noteReads(trial.r, code, loop)) return turn;
    loop.offsets[turn.count] = trial.cycles;
    loop.at[turn.count] = registersOf(trial.r);
    turn.ran[turn.count++] = opcodeTable[code[0]];
    step<TrialCpu>(trial, code[0]);
    if (trial.r.pc == head) {
      turn.cameBack = true;
      return turn;
    }
    if (static_cast<uint16_t>(trial.r.pc - head) > span) return turn;
  }
  return turn;
}

// Whether an instruction looks at or sets the index register, other than
// stepping it by one.
bool touches(OpcodeInfo info, IdleCounter counter) {
  const bool x = counter == IdleCounter::x;
  const Mode indexed[] = {x ? Mode::zeroPageX : Mode::zeroPageY,
                          x ? Mode::absoluteX : Mode::absoluteY,
                          x ? Mode::indirectX : Mode::indirectY};
  for (Mode mode : indexed)
    if (info.mode == mode) return true;
  switch (info.op) {
    case Op::tax:
    case Op::tsx:
    case Op::txa:
    case Op::txs:
    case Op::ldx:
    case Op::stx:
    case Op::cpx:
    case Op::lax:
    case Op::las:
    case Op::sax:
    case Op::axs:
    case Op::ane:
    case Op::lxa:
    case Op::sha:
    case Op::shx:
    case Op::tas:
      return x;
    case Op::tay:
    case Op::tya:
    case Op::ldy:
    case Op::sty:
    case Op::cpy:
    case Op::shy:
      return !x;
    default:
      return false;
  }
}

bool touchesA(OpcodeInfo info) {
  if (info.mode == Mode::accumulator) return true;
  switch (info.op) {
    case Op::lda:
    case Op::sta:
    case Op::adc:
    case Op::sbc:
    case Op::and_:
    case Op::ora:
    case Op::eor:
    case Op::cmp:
    case Op::bit:
    case Op::lax:
    case Op::las:
    case Op::sax:
    case Op::anc:
    case Op::alr:
    case Op::arr:
    case Op::ane:
    case Op::lxa:
    case Op::axs:
    case Op::sha:
    case Op::tas:
    case Op::slo:
    case Op::rla:
    case Op::sre:
    case Op::rra:
    case Op::dcp:
    case Op::isc:
    case Op::tax:
    case Op::tay:
    case Op::txa:
    case Op::tya:
    case Op::pha:
    case Op::pla:
      return true;
    default:
      return false;
  }
}

int stepOf(OpcodeInfo info, IdleCounter counter) {
  if (counter == IdleCounter::x) return info.op == Op::inx ? 1 : info.op == Op::dex ? -1 : 0;
  return info.op == Op::iny ? 1 : info.op == Op::dey ? -1 : 0;
}

// Whether the turn's instructions step the counter once and otherwise leave it
// alone: then a turn depends on the count only through the flags it sets.
bool stepsOnlyByOne(const Turn& turn, IdleCounter counter) {
  int steps = 0;
  for (int i = 0; i < turn.count; ++i) {
    if (stepOf(turn.ran[i], counter)) ++steps;
    if (touches(turn.ran[i], counter)) return false;
  }
  return steps == 1;
}

int flagsOfCount(unsigned count) { return flagsOf(count, count); }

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

bool sameRegistersBut(const IdleLoop& a, const IdleLoop& b, IdleCounter counter) {
  return a.a == b.a && (counter == IdleCounter::x || a.x == b.x) &&
         (counter == IdleCounter::y || a.y == b.y) && a.s == b.s && a.carry == b.carry &&
         a.overflow == b.overflow && a.decimal == b.decimal &&
         a.interruptDisable == b.interruptDisable;
}

// Whether the turn from `before` to `after` is one of a counting loop: of
// which register, by which step, with the N and Z holders following it or not.
IdleCounter countingLoop(const IdleLoop& before, const IdleLoop& after, const Turn& turn, int& step,
                         bool& flagsFollow) {
  for (IdleCounter counter : {IdleCounter::x, IdleCounter::y}) {
    if (!sameRegistersBut(before, after, counter) || !stepsOnlyByOne(turn, counter)) continue;
    const unsigned from = counter == IdleCounter::x ? before.x : before.y;
    const unsigned to = counter == IdleCounter::x ? after.x : after.y;
    step = 0;
    for (int i = 0; i < turn.count; ++i) step += stepOf(turn.ran[i], counter);
    if (to != static_cast<uint8_t>(from + step)) continue;
    if (flagsOf(before.negative, before.notZero) != flagsOf(after.negative, after.notZero))
      continue;
    if (before.negative == after.negative && before.notZero == after.notZero) {
      flagsFollow = false;
      return counter;
    }
    if (before.negative == from && before.notZero == from && after.negative == to &&
        after.notZero == to) {
      flagsFollow = true;
      return counter;
    }
  }
  return IdleCounter::none;
}

bool setsNegativeZero(Op op) {
  switch (accessOf(op)) {
    case Access::read:
      return op != Op::nop;
    case Access::readModifyWrite:
      return true;
    case Access::write:
      return false;
    case Access::none:
      break;
  }
  switch (op) {
    case Op::tax:
    case Op::tay:
    case Op::tsx:
    case Op::txa:
    case Op::tya:
    case Op::inx:
    case Op::iny:
    case Op::dex:
    case Op::dey:
    case Op::pla:
      return true;
    default:
      return false;
  }
}

// Marks at each boundary of a counting loop's turn whether the count has
// stepped and whether N and Z hold it (the step set them last, or nothing in
// the turn did and the loop's flags follow its count); whether what the
// trial found agrees.
bool countBoundaries(IdleLoop& loop, const Turn& turn) {
  const bool x = loop.counter == IdleCounter::x;
  const unsigned head = x ? loop.x : loop.y;
  bool stepped = false;
  bool flagsFollow = loop.flagsFollowCounter;
  for (int i = 0; i < turn.count; ++i) {
    loop.stepped[i] = stepped;
    loop.flagsFollowCount[i] = flagsFollow;
    const CpuRegisters& m = loop.at[i];
    const auto count = static_cast<uint8_t>(head + (stepped ? loop.step : 0));
    if ((x ? m.x : m.y) != count) return false;
    if (flagsFollow && (m.negative != count || m.notZero != count)) return false;
    const bool steps = stepOf(turn.ran[i], loop.counter) != 0;
    stepped |= steps;
    if (setsNegativeZero(turn.ran[i].op)) flagsFollow = steps;
  }
  return true;
}

bool refuse(uint16_t head) {
  Failures& f = failures[refusedIdleLoopSlot(head)];
  if (f.head != head) f = Failures{head, 0};
  if (++f.count >= failuresBeforeRefusal) refusedIdleLoops[refusedIdleLoopSlot(head)] = head;
  return false;
}

void accept(uint16_t head) {
  Failures& f = failures[refusedIdleLoopSlot(head)];
  if (f.head == head) f.count = 0;
}

}  // namespace

bool idleLoopBytesHold(IdleLoop& k) {
  for (int i = 0; i < k.readCount; ++i)
    if (pageRead(k.reads[i].address) != k.reads[i].value) return false;
  k.changes = memoryChanges;
  return true;
}

uint32_t landCount(IdleLoop& k, int from, unsigned headCount, uint32_t cycles, uint32_t target,
                   CpuRegisters& registers) {
  const uint32_t turnStart = cycles - k.offsets[from];
  const uint32_t span = target - turnStart;
  uint32_t turns = span / k.turnCycles;
  const uint32_t rest = span - turns * k.turnCycles;
  // The turns from this one on that run as the trial's did.
  const uint32_t alike = turnsWithinFlags(headCount, k.step);
  int to = 0;
  if (turns >= alike) {
    turns = alike;
  } else if (rest) {
    to = 1;
    while (to < k.boundaries && k.offsets[to] < rest) ++to;
    if (to == k.boundaries) {
      to = 0;
      ++turns;
    }
  }
  const auto headAfter = static_cast<uint8_t>(headCount + static_cast<int>(turns) * k.step);
  const auto count = static_cast<uint8_t>(headAfter + (k.stepped[to] ? k.step : 0));
  std::memcpy(&registers, &k.at[to], sizeof registers);
  if (k.counter == IdleCounter::x)
    registers.x = count;
  else
    registers.y = count;
  if (k.flagsFollowCount[to]) registers.negative = registers.notZero = count;
  // The head of the first turn that leaves the flags is no place to wait on from.
  k.countParked = turns < alike;
  k.parked = to;
  k.parkedCount = headAfter;
  std::memcpy(&k.parkedRegisters, &registers, sizeof registers);
  return turnStart + turns * k.turnCycles + k.offsets[to];
}

bool waitCountingWhereParked(IdleLoop& k) {
  if (!k.countParked || std::memcmp(&machine.cpu, &k.parkedRegisters, sizeof(CpuRegisters)) != 0 ||
      !idleLoopReadsHold(k))
    return false;
  machine.cycleCount =
      landCount(k, k.parked, k.parkedCount, machine.cycleCount, machine.cycleTarget, machine.cpu);
  return machine.cycleCount >= machine.cycleTarget;
}

uint32_t countingTurns(const IdleLoop& k, unsigned count, uint32_t cyclesLeft) {
  if (flagsOfCount(static_cast<uint8_t>(count + k.step)) != k.countFlags) return 0;
  return std::min(turnsWithinFlags(count, k.step), cyclesLeft / k.turnCycles);
}

namespace {

// The slot the next loop found replaces: each in turn.
unsigned nextIdleLoop = 0;

// The slot of a loop found: that of the same loop with other registers (a
// wait for the next frame entered with another frame number in A, say), or
// the next one in turn. The two halves of a count, on either side of $80, are
// kept apart.
unsigned slotFor(const IdleLoop& loop) {
  for (unsigned i = 0; i < knownIdleLoopCount; ++i) {
    const IdleLoop& k = knownIdleLoops[i];
    if (k.head == loop.head && k.branch == loop.branch && k.counter == loop.counter &&
        k.countFlags == loop.countFlags)
      return i;
  }
  const unsigned slot = nextIdleLoop;
  nextIdleLoop = (nextIdleLoop + 1) % knownIdleLoopCount;
  return slot;
}

bool tryIdleLoop(LocalRegisters r, uint16_t branch) {
  const auto head = static_cast<uint16_t>(r.pc);
  IdleLoop loop;
  loop.head = head;
  loop.branch = branch;
  loop.changes = memoryChanges;
  keepRegisters(loop, r);
  CpuCore trial{r, 0, ~0u};
  const Turn turn = runTurn(trial, head, static_cast<uint16_t>(branch - head), loop);
  // The seldom used flags live in the machine's record, where the turn left
  // them: kept, compared, then put back.
  IdleLoop after;
  keepRegisters(after, trial.r);
  machine.cpu.overflow = loop.overflow;
  machine.cpu.decimal = loop.decimal;
  machine.cpu.interruptDisable = loop.interruptDisable;
  if (!turn.cameBack) return refuse(head);
  loop.turnCycles = trial.cycles;
  loop.usesA = loop.usesX = loop.usesY = false;
  for (int i = 0; i < turn.count; ++i) {
    const OpcodeInfo info = turn.ran[i];
    loop.usesA |= touchesA(info);
    loop.usesX |= touches(info, IdleCounter::x) || stepOf(info, IdleCounter::x);
    loop.usesY |= touches(info, IdleCounter::y) || stepOf(info, IdleCounter::y);
  }
  const bool same = sameRegistersBut(loop, after, IdleCounter::none) &&
                    loop.negative == after.negative && loop.notZero == after.notZero;
  if (!same) {
    loop.counter = countingLoop(loop, after, turn, loop.step, loop.flagsFollowCounter);
    if (loop.counter == IdleCounter::none) return refuse(head);
    loop.countFlags = flagsOfCount(loop.counter == IdleCounter::x ? after.x : after.y);
  }
  loop.boundaries = same || countBoundaries(loop, turn) ? turn.count : 0;
  accept(head);
  lastIdleLoop = slotFor(loop);
  knownIdleLoops[lastIdleLoop] = loop;
  return true;
}

}  // namespace

bool findIdleLoop(LocalRegisters r, uint16_t branch) {
  for (unsigned i = 0; i < knownIdleLoopCount; ++i)
    if (i != lastIdleLoop && isIdleLoop(knownIdleLoops[i], r, branch)) {
      lastIdleLoop = i;
      accept(static_cast<uint16_t>(r.pc));
      return true;
    }
  // A loop known at this head with another branch back to it: an outer loop
  // has come round to an inner one (a time-out counted in Y around one in X),
  // whose turns are found again at their own branch.
  for (const IdleLoop& k : knownIdleLoops)
    if (k.head == r.pc && k.branch != branch) return false;
  return tryIdleLoop(r, branch);
}

}  // namespace cpu6502
