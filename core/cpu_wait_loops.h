// Wait loops. A loop that only reads memory (no write, no stack, no register
// but a PPU status read that changes nothing any more) and comes back to its
// head with every register and flag as it left it repeats exactly until the
// budget ends: nothing but the CPU's own writes and register accesses can
// change what it reads before then, and the frame loop's interrupts, DMA,
// picture lines and mapper hooks come only between budgets. The plain
// interpreter runs the whole turns of such a loop that end by the target in
// one step. A loop whose turn also steps X or Y by one, a polling loop with a
// time-out, is run the same way for as many turns as leave the flags of that
// count as they were.
//
// The last few loops found are kept with their registers, the cycles of a
// turn and every byte the turn read (its code included, which a patch or the
// companion editor may change): a program's wait for the NMI, its wait for
// sprite 0 and a count on either side of $80 take turns every frame. Coming
// back to the loop used last costs a few comparisons made in place, and so
// does a budget that starts at its head; the bytes are compared again only
// when memoryChanges says memory may have changed since. Any other backward
// jump is looked up among the others, then tried by running one turn of it on
// a copy.
//
// A loop also keeps the registers and the cycle at each instruction boundary
// of its turn (with a count, whether the count has stepped there and whether
// N and Z hold it): the budget's last part turn is then not run either, the
// CPU is put on the first boundary at or past the target, as running the
// instructions would leave it, and a budget that finds the CPU where the last
// one put it, with the same registers, waits on from there at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/cpu_access.h"
#include "core/cpu_core.h"
#include "core/memory_changes.h"
#include "ppu/ppu_state.h"

namespace cpu6502 {

// The longest turn tried, in instructions, and the longest loop in bytes.
constexpr int idleTurnInstructions = 8;
constexpr uint16_t idleLoopBytes = 16;

enum class IdleCounter : uint8_t { none, x, y };

struct IdleLoop {
  struct ByteRead {
    uint16_t address;
    uint8_t value;
  };
  uint32_t head = 0x10000;  // none
  uint16_t branch = 0;      // the jump back to the head
  unsigned a = 0, x = 0, y = 0, s = 0, negative = 0, notZero = 0, carry = 0;
  uint8_t overflow = 0, decimal = 0, interruptDisable = 0;
  uint32_t turnCycles = 0;
  // A counting loop: the register a turn steps, by `step`; whether the N and
  // Z holders follow it (the count is the turn's last result); N and Z of the
  // count after the first step.
  IdleCounter counter = IdleCounter::none;
  int step = 0;
  bool flagsFollowCounter = false;
  int countFlags = 0;
  // Whether the turn looks at or sets A, X and Y: one it leaves alone may hold
  // anything when the loop comes back.
  bool usesA = true, usesX = true, usesY = true;
  // A PPU status read in the turn, and the latch it leaves.
  bool readsStatus = false;
  uint8_t status = 0;
  // Whether the exact machine may run the loop in one step too: every access
  // of its turn, the dummy reads of the indexed modes and branches included,
  // far from $2000-$7FFF, where the exact bus has registers and timing.
  bool exactSafe = true;
  // memoryChanges when the bytes were last found as they were read.
  uint32_t changes = 0;
  int readCount = 0;
  ByteRead reads[idleTurnInstructions * 6] = {};
  // The instruction boundaries of a turn, the head first: the cycles since
  // the turn began and the registers there, those the turn leaves alone as
  // the loop was last entered with. `parked` is the one the CPU was last put
  // on. None: a count whose flags could not be told apart, whose part turns run.
  int boundaries = 0;
  int parked = 0;
  uint32_t offsets[idleTurnInstructions] = {};
  CpuRegisters at[idleTurnInstructions] = {};
  // With a count: whether it has stepped at each boundary and whether N and
  // Z hold it there; where the CPU was put down, all its registers, and the
  // count at the head of that turn.
  bool stepped[idleTurnInstructions] = {};
  bool flagsFollowCount[idleTurnInstructions] = {};
  bool countParked = false;
  unsigned parkedCount = 0;
  CpuRegisters parkedRegisters{};
};

static_assert(std::has_unique_object_representations_v<CpuRegisters>,
              "the registers are compared as bytes");

constexpr unsigned knownIdleLoopCount = 8;
extern IdleLoop knownIdleLoops[knownIdleLoopCount];
extern unsigned lastIdleLoop;  // the one used last
CPU6502_INLINE IdleLoop& lastKnownIdleLoop() { return knownIdleLoops[lastIdleLoop]; }
// Loop heads that failed the trial many times in a row, which are not tried
// again, each in the slot of its address (a head that never failed finds
// another address or 0 there, and a slot's new head replaces the old).
constexpr unsigned refusedIdleLoopSlots = 64;
extern uint16_t refusedIdleLoops[refusedIdleLoopSlots];
CPU6502_INLINE unsigned refusedIdleLoopSlot(unsigned head) {
  return (head ^ head >> 6) & (refusedIdleLoopSlots - 1);
}

// Whether a read of $2002 now would leave the PPU as it is: the VBlank flag
// and the write toggle already clear, the latch holding the status bits.
CPU6502_INLINE bool statusReadChangesNothing() {
  return !ppu.vblankFlag && !ppu.writeToggle &&
         (ppu.dataLatch & 0xE0) == (ppu.spriteOverflow | ppu.spriteZeroHit);
}

// N and Z as P has them.
CPU6502_INLINE int flagsOf(unsigned negative, unsigned notZero) {
  return (negative & 0x80) | (notZero == 0 ? 0x02 : 0);
}

bool idleLoopBytesHold(IdleLoop& k);

// Whether what the loop reads is still what its turns read.
CPU6502_INLINE bool idleLoopReadsHold(IdleLoop& k) {
  if (k.readsStatus && (!statusReadChangesNothing() || ppu.dataLatch != k.status)) return false;
  return k.changes == memoryChanges || idleLoopBytesHold(k);
}

// Whether the loop at r.pc is `k`, with the same registers (but a count) and
// the same bytes to read: then its turns are the same.
CPU6502_INLINE bool isIdleLoop(IdleLoop& k, const LocalRegisters& r, uint16_t branch) {
  if (k.head != r.pc || k.branch != branch || (k.usesA && k.a != r.a) || k.s != r.s ||
      k.carry != r.carry || k.overflow != r.overflow || k.decimal != r.decimal ||
      k.interruptDisable != r.interruptDisable)
    return false;
  if (k.counter == IdleCounter::none) {
    if ((k.usesX && k.x != r.x) || (k.usesY && k.y != r.y) || k.negative != r.negative ||
        k.notZero != r.notZero)
      return false;
  } else {
    const bool x = k.counter == IdleCounter::x;
    const unsigned count = x ? r.x : r.y;
    if ((x ? k.usesY && k.y != r.y : k.usesX && k.x != r.x) ||
        (k.flagsFollowCounter ? r.negative != count || r.notZero != count
                              : r.negative != k.negative || r.notZero != k.notZero) ||
        flagsOf(r.negative, r.notZero) != flagsOf(k.negative, k.notZero))
      return false;
  }
  return idleLoopReadsHold(k);
}

// The turns the counting loop `k` at a count of `count` runs as its first one
// did, in `cyclesLeft`.
uint32_t countingTurns(const IdleLoop& k, unsigned count, uint32_t cyclesLeft);

// Finds the loop at r.pc, coming back from `branch`, among the known ones, or
// tries it: when it waits, makes it the last one used and returns true. Out
// of line, and given a copy, so the run loop's registers stay in host
// registers.
bool findIdleLoop(LocalRegisters r, uint16_t branch);

CPU6502_INLINE void setRegisters(LocalRegisters& r, const CpuRegisters& m) {
  r.a = m.a;
  r.x = m.x;
  r.y = m.y;
  r.s = m.s;
  r.pc = m.pc;
  r.negative = m.negative;
  r.notZero = m.notZero;
  r.carry = m.carry;
  r.overflow = m.overflow;
  r.decimal = m.decimal;
  r.interruptDisable = m.interruptDisable;
}

// The loop `k`, entered at its head with registers that isIdleLoop accepts:
// its boundaries take the registers the turn leaves alone.
CPU6502_INLINE void adoptRegisters(IdleLoop& k, const LocalRegisters& r) {
  const CpuRegisters& head = k.at[0];
  if (head.a == r.a && head.x == r.x && head.y == r.y) return;
  for (int i = 0; i < k.boundaries; ++i) {
    if (!k.usesA) k.at[i].a = static_cast<uint8_t>(r.a);
    if (!k.usesX) k.at[i].x = static_cast<uint8_t>(r.x);
    if (!k.usesY) k.at[i].y = static_cast<uint8_t>(r.y);
  }
}

// The loop `k` without a count, run from its boundary `from` at `cycles`:
// the first of its boundaries at or past `target`, and the cycle there.
CPU6502_INLINE uint32_t idleLanding(const IdleLoop& k, int from, uint32_t cycles, uint32_t target,
                                    int& to) {
  const uint32_t turnStart = cycles - k.offsets[from];
  const uint32_t span = target - turnStart;
  uint32_t turns = span / k.turnCycles;
  const uint32_t rest = span - turns * k.turnCycles;
  to = 0;
  if (rest) {
    to = 1;
    while (to < k.boundaries && k.offsets[to] < rest) ++to;
    if (to == k.boundaries) {
      to = 0;
      ++turns;
    }
  }
  return turnStart + turns * k.turnCycles + k.offsets[to];
}

// Runs the loop `k` without a count from its boundary `from`, where the CPU
// is, to the first boundary at or past the target, and puts the CPU there.
CPU6502_INLINE void runIdleFrom(CpuCore& c, IdleLoop& k, int from) {
  int to;
  c.cycles = idleLanding(k, from, c.cycles, c.target, to);
  if (to != from) setRegisters(c.r, k.at[to]);
  k.parked = to;
}

// The turns from a count of `count` that each step it within the N and Z of
// the first step's result: the turns that run as the trial's did.
CPU6502_INLINE uint32_t turnsWithinFlags(unsigned count, int step) {
  const auto first = static_cast<uint8_t>(count + step);
  if (first == 0) return 1;
  if (step < 0) return count - ((first & 0x80) ? 0x80 : 0x01);
  return ((first & 0x80) ? 0xFF : 0x7F) - count;
}

// The counting loop `k` run from its boundary `from` in a turn that runs as
// the trial's did, whose head had the count `headCount`, at `cycles`: the
// cycle and the `registers` where the CPU is put down, the first boundary at
// or past `target`, or sooner the head of the first turn whose step would
// leave the trial's N and Z. Kept as the place where the next budget may
// wait on. Out of line, given values.
uint32_t landCount(IdleLoop& k, int from, unsigned headCount, uint32_t cycles, uint32_t target,
                   CpuRegisters& registers);

// Runs the wait loop `k` from its head: the whole turns that end by the
// target, and the part turn after them too (of a count, all turns till its
// step would leave the trial's N and Z).
CPU6502_INLINE void runIdleTurns(CpuCore& c, IdleLoop& k) {
  const uint32_t left = c.target - c.cycles;
  if (k.counter == IdleCounter::none) {
    adoptRegisters(k, c.r);
    runIdleFrom(c, k, 0);
    return;
  }
  const bool x = k.counter == IdleCounter::x;
  const unsigned count = x ? c.r.x : c.r.y;
  // A count that runs out before the target leaves the CPU at a head, as
  // below; one that the target ends is put down inside its turn.
  if (k.boundaries != 0 && left / k.turnCycles < turnsWithinFlags(count, k.step)) {
    const auto first = static_cast<uint8_t>(count + k.step);
    if (flagsOf(first, first) != k.countFlags) return;
    adoptRegisters(k, c.r);
    CpuRegisters landed;
    c.cycles = landCount(k, 0, count, c.cycles, c.target, landed);
    setRegisters(c.r, landed);
    return;
  }
  const uint32_t turns = countingTurns(k, count, left);
  c.cycles += turns * k.turnCycles;
  const auto after = static_cast<uint8_t>(count + static_cast<int>(turns) * k.step);
  if (x)
    c.r.x = after;
  else
    c.r.y = after;
  if (k.flagsFollowCounter) c.r.negative = c.r.notZero = after;
}

// After a jump or taken branch from `branch` back to the head at c.r.pc.
template <class Log>
CPU6502_INLINE void afterBackwardJump(CpuCore& c, uint16_t branch) {
  if constexpr (Log::skipsWaitLoops) {
    if (static_cast<uint16_t>(branch - c.r.pc) >= idleLoopBytes || c.cycles >= c.target) return;
    if (!isIdleLoop(lastKnownIdleLoop(), c.r, branch) &&
        (refusedIdleLoops[refusedIdleLoopSlot(c.r.pc)] == c.r.pc || !findIdleLoop(c.r, branch)))
      return;
    runIdleTurns(c, lastKnownIdleLoop());
  }
}

// At the start of a budget, before the registers are taken out of
// `machine`: when the CPU is where the last budget left it in a wait loop,
// with the same registers, the budget is waited through there. Returns
// whether it was (a count that would leave its flags stops sooner, at a head).
bool waitCountingWhereParked(IdleLoop& k);
CPU6502_INLINE bool waitWhereParked() {
  IdleLoop& k = lastKnownIdleLoop();
  const uint32_t cycles = machine.cycleCount;
  if (cycles >= machine.cycleTarget || k.boundaries == 0) return false;
  if (k.counter != IdleCounter::none) return waitCountingWhereParked(k);
  if (std::memcmp(&machine.cpu, &k.at[k.parked], sizeof(CpuRegisters)) != 0 ||
      !idleLoopReadsHold(k))
    return false;
  int to;
  machine.cycleCount = idleLanding(k, k.parked, cycles, machine.cycleTarget, to);
  if (to != k.parked) {
    machine.cpu = k.at[to];
    k.parked = to;
  }
  return true;
}

// At the start of a budget: the CPU may be at the head of the loop it
// waited in when the last one ended.
template <class Log>
CPU6502_INLINE void resumeIdleLoop(CpuCore& c) {
  if constexpr (Log::skipsWaitLoops) {
    IdleLoop& k = lastKnownIdleLoop();
    if (k.head == c.r.pc && c.cycles < c.target && isIdleLoop(k, c.r, k.branch)) runIdleTurns(c, k);
  }
}

}  // namespace cpu6502
