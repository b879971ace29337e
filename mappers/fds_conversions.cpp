// Famicom Disk System games put on cartridges, with ROM at $6000-$7FFF and an
// IRQ that counts CPU cycles:
//   40  NTDEC 2722 (Super Mario Bros. 2): 8 KB banks 6 at $6000, 4, 5 at $8000,
//       $A000, 7 at $E000; $E000-$FFFF bits 0-2 the bank at $C000;
//       $8000-$9FFF stops and acknowledges the IRQ and clears its counter,
//       $A000-$BFFF starts it: the request comes 4096 cycles later
//   42  Bio Miracle Bokkun and others: the last 32 KB at $8000; registers by
//       address AND $E003: $8000 bits 0-3 8 KB CHR (ROM boards), $E000 bits
//       0-3 the 8 KB bank at $6000, $E001 bit 3 horizontal, $E002 bit 1 the
//       IRQ counter running (clear: stopped, cleared, acknowledged). The
//       15-bit counter holds the line up while bits 13 and 14 are both set
//   50  N-32 (Super Mario Bros. 2): 8 KB banks 15 at $6000, 8, 9 at $8000,
//       $A000, 11 at $E000; $4020-$5FFF with A5 set and A8 clear: bits 3, 0,
//       2, 1 (high to low) the bank at $C000; A5 and A8 set: bit 0 the IRQ
//       counter running (clear: stopped, cleared, acknowledged), the request
//       4096 cycles after it starts
#include "apu/chips/sound_chip.h"
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

// The counter of 40 and 50: running, it raises the line once it reaches
// 4096 and holds it until stopped.
struct CycleFuse {
  uint16_t count = 0;
  bool running = false;
  bool raised = false;

  static constexpr uint16_t length = 4096;

  void stop() {
    running = raised = false;
    count = 0;
    host::setIrqLine(false);
  }
  uint32_t clock(uint32_t cycles) {
    if (!running || raised) return chipIdle;
    const uint32_t left = length - count;
    if (cycles < left) {
      count = static_cast<uint16_t>(count + cycles);
      return left - cycles;
    }
    count = length;
    raised = true;
    host::setIrqLine(true);
    return chipIdle;
  }
  void describe(StateIo& io) { io(count)(running)(raised); }
  void restore() {
    if (count > length) count = length;
    host::setIrqLine(raised);
  }
};

// ---- 40 ----
struct Ntdec2722 {
  uint8_t bank = 0;
  CycleFuse irq;
} smb2j40;

void apply40() {
  host::mapPrg8k(6, 6);
  host::mapPrg8k(8, 4);
  host::mapPrg8k(10, 5);
  host::mapPrg8k(12, smb2j40.bank & 7);
  host::mapPrg8k(14, 7);
  board::mapChr8k(0);
  host::mirrorFromHeader();
}

void write40(uintptr_t page, uintptr_t, uintptr_t value) {
  switch (page & 0xE) {
    case 0x8:
      smb2j40.irq.stop();
      break;
    case 0xA:
      smb2j40.irq.running = true;
      break;
    case 0xE:
      smb2j40.bank = static_cast<uint8_t>(value);
      apply40();
      break;
    default:
      break;
  }
}

uint32_t clock40(uint32_t cycles) { return smb2j40.irq.clock(cycles); }

void describe40(StateIo& io) {
  io(smb2j40.bank);
  smb2j40.irq.describe(io);
}
void restore40() {
  apply40();
  smb2j40.irq.restore();
}
using State40 = DescribedState<describe40, restore40>;

void reset40(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) smb2j40 = Ntdec2722{};
  board::setWriteHandlers(8, 15, write40);
  apply40();
}

const BoardExtension extension40{.version = BOARD_EXTENSION_VERSION, .cpuClock = clock40};

// ---- 42 ----
struct BioMiracle {
  uint8_t chr = 0;
  uint8_t prg = 0;
  uint8_t mirroring = 0;
  uint16_t counter = 0;
  bool running = false;
} fds42;

constexpr uint16_t lineUp42 = 0x6000;

bool line42() { return (fds42.counter & lineUp42) == lineUp42; }

void apply42() {
  host::mapPrg8k(6, fds42.prg & 0x0F);
  host::mapPrg32k(8, board::prg8kCount() / 4 - 1);
  board::mapChr8k(fds42.chr & 0x0F);
  board::mirrorVerticalIf(!(fds42.mirroring & 0x08));
}

void write42(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (board::address(page, offset) & 0xE003) {
    case 0x8000:
      fds42.chr = byte;
      break;
    case 0xE000:
      fds42.prg = byte;
      break;
    case 0xE001:
      fds42.mirroring = byte;
      break;
    case 0xE002:
      fds42.running = byte & 2;
      if (!fds42.running) {
        fds42.counter = 0;
        host::setIrqLine(false);
      }
      return;
    default:
      return;
  }
  apply42();
}

// The line rises at 24576 and falls when the counter wraps at 32768.
uint32_t clock42(uint32_t cycles) {
  if (!fds42.running) return chipIdle;
  const bool before = line42();
  fds42.counter = static_cast<uint16_t>((fds42.counter + cycles) & 0x7FFF);
  if (line42() != before) host::setIrqLine(line42());
  return line42() ? 0x8000 - fds42.counter : lineUp42 - fds42.counter;
}

void describe42(StateIo& io) {
  io(fds42.chr)(fds42.prg)(fds42.mirroring)(fds42.counter)(fds42.running);
}
void restore42() {
  fds42.counter &= 0x7FFF;
  apply42();
  host::setIrqLine(fds42.running && line42());
}
using State42 = DescribedState<describe42, restore42>;

void reset42(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) fds42 = BioMiracle{};
  board::setWriteHandlers(8, 15, write42);
  apply42();
}

const BoardExtension extension42{.version = BOARD_EXTENSION_VERSION, .cpuClock = clock42};

// ---- 50 ----
struct N32 {
  uint8_t bank = 0;
  CycleFuse irq;
} smb2j50;

void apply50() {
  const unsigned b = smb2j50.bank;
  host::mapPrg8k(6, 15);
  host::mapPrg8k(8, 8);
  host::mapPrg8k(10, 9);
  host::mapPrg8k(12, (b & 0x08) | (b & 0x01) << 2 | (b & 0x06) >> 1);
  host::mapPrg8k(14, 11);
  board::mapChr8k(0);
  host::mirrorFromHeader();
}

void write50(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = board::address(page, offset);
  if ((address & 0x4120) == 0x4020) {
    smb2j50.bank = static_cast<uint8_t>(value);
    apply50();
  } else if ((address & 0x4120) == 0x4120) {
    if (value & 1)
      smb2j50.irq.running = true;
    else
      smb2j50.irq.stop();
  }
}

uint32_t clock50(uint32_t cycles) { return smb2j50.irq.clock(cycles); }

void describe50(StateIo& io) {
  io(smb2j50.bank);
  smb2j50.irq.describe(io);
}
void restore50() {
  apply50();
  smb2j50.irq.restore();
}
using State50 = DescribedState<describe50, restore50>;

void reset50(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) smb2j50 = N32{};
  board::setWriteHandlers(4, 5, write50);
  apply50();
}

const BoardExtension extension50{.version = BOARD_EXTENSION_VERSION, .cpuClock = clock50};

template <class State>
constexpr MapperDefinition clocked(int number, MapperReset reset, const BoardExtension& extension) {
  return {number, reset, nullptr, nullptr, nullptr, State::save128, State::load128, &extension};
}

}  // namespace

extern const MapperDefinition ntdec2722Board = clocked<State40>(40, reset40, extension40);
extern const MapperDefinition bioMiracleBoard = clocked<State42>(42, reset42, extension42);
extern const MapperDefinition n32Board = clocked<State50>(50, reset50, extension50);
