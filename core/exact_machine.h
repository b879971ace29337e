// The exact machine's own record: its timeline, the CPU's interrupt inputs,
// the CPU data bus and the DMA unit. Time is counted in CPU cycles since
// power-up; a cycle is 12 master-clock ticks (NTSC) or 16 (PAL), a PPU dot 4
// or 5. Everything outside the CPU (PPU, APU, board) runs lazily: it is
// brought up to the present only before an access that can see it and at
// `nextEvent`, the earliest cycle at whose end one of them needs a look (or 0
// while a DMA waits to halt the next read), so the CPU checks one number per
// cycle.
#pragma once

#include <cstdint>

constexpr uint64_t neverCycle = ~uint64_t{0};

// IRQ inputs of the CPU, one bit each; the line is asserted while any is set.
enum IrqSource : uint8_t {
  irqFrameCounter = 0x01,
  irqDmc = 0x02,
  irqLatched = 0x04,  // a plug-in without the extension raised its IRQ
};

struct ExactMachine {
  // ---- timeline ----
  uint64_t cycle = 0;  // the CPU cycle under way
  uint64_t nextEvent = 0;
  uint32_t ticksPerCycle = 12;
  uint32_t ticksPerDot = 4;
  uint64_t apuEvent = neverCycle;    // the APU's next step or sample fetch
  uint64_t ppuEvent = 0;             // the PPU's next NMI change or frame end
  uint64_t boardEvent = neverCycle;  // when the board asked to be clocked
  uint64_t boardCycle = 0;           // the board has run every cycle before this
  uint64_t frameStart = 0;           // the cycle the current frame began at

  // ---- interrupts ----
  bool nmiLine = false;     // the PPU's /NMI as last sampled
  bool nmiPending = false;  // the edge detector saw it become asserted
  bool pollNmi = false;     // what the last interrupt poll saw
  bool pollIrq = false;
  uint8_t irqSources = 0;

  // ---- the CPU's data bus: the last byte read or written ----
  uint8_t dataBus = 0;
  // The pads' ports answer a run of reads on back-to-back cycles as one read.
  uint64_t padReadCycle[2] = {neverCycle, neverCycle};
  uint8_t padReadValue[2] = {};

  // ---- DMA ----
  bool dmaPending = false;  // a transfer waits for the CPU's next read cycle
  bool dmcRequest = false;
  uint16_t dmcAddress = 0;
  uint64_t dmcRequestCycle = 0;  // the cycle at whose end the DMC asked
  bool oamRequest = false;
  uint8_t oamPage = 0;

  // ---- the frame ----
  bool frameEnded = false;  // the PPU finished a picture; the frame loop ends it
  // A frame has begun and not ended (the debugger stopped it); a power-up or
  // a loaded state begins the next one anew.
  bool frameOpen = false;
};

extern ExactMachine exactMachine;

// A plug-in without the extension raised its IRQ: a request the CPU takes
// once I is clear.
inline void latchIrqRequest() { exactMachine.irqSources |= irqLatched; }

// The machine's power-up (a hard reset) or the Reset button, once the
// classic parts of the reset have run.
void resetExactMachine(bool powerUp);

// Master-clock ticks of a CPU cycle's start.
inline uint64_t tickOfCycle(uint64_t cycle) { return cycle * exactMachine.ticksPerCycle; }

inline void scheduleEvents() {
  ExactMachine& m = exactMachine;
  uint64_t next = m.apuEvent < m.ppuEvent ? m.apuEvent : m.ppuEvent;
  next = next < m.boardEvent ? next : m.boardEvent;
  // While a transfer waits, every cycle looks: the next read is halted.
  m.nextEvent = m.dmaPending ? 0 : next;
}

// A transfer asks the DMA unit to halt the CPU's next read.
inline void requestDma() {
  exactMachine.dmaPending = true;
  exactMachine.nextEvent = 0;
}

// The PPU needs a look at the end of the cycle under way: a register access
// may have moved its /NMI.
inline void ppuEventNow() {
  exactMachine.ppuEvent = exactMachine.cycle;
  exactMachine.nextEvent = exactMachine.cycle;
}
