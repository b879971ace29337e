// Taito's boards:
//   33  TC0190: $8000 bits 0-5 8 KB PRG at $8000, bit 6 horizontal; $8001 at
//       $A000; $8002, $8003 2 KB CHR at $0000, $0800; $A000-$A003 1 KB CHR
//       at $1000-$1C00; the last two banks fixed
//   48  TC0690: as 33, with the mirroring at $E000 bit 6 and a scanline IRQ:
//       $C000 latch, $C001 reload, $C002 enable, $C003 disable (counted as
//       the MMC3 counts, a line later)
//   80  X1-005: $7EF0, $7EF1 2 KB CHR at $0000, $0800; $7EF2-$7EF5 1 KB CHR
//       at $1000-$1C00; $7EF6 bit 0 vertical; $7EF8 $A3 opens the 128 bytes
//       of RAM at $7F00; $7EFA, $7EFC, $7EFE 8 KB PRG at $8000, $A000, $C000
//   207 X1-005 whose name tables follow bit 7 of $7EF0 ($2000, $2400) and
//       $7EF1 ($2800, $2C00)
//   82  X1-017: $7EF0, $7EF1 2 KB CHR; $7EF2-$7EF5 1 KB CHR; $7EF6 bit 0
//       vertical, bit 1 the CHR halves swapped; $7EFA-$7EFC 8 KB PRG (bits 2-7)
//       at $8000, $A000, $C000; work RAM at $6000-$73FF, whose parts
//       $6000-$67FF, $6800-$6FFF and $7000-$73FF take writes while $7EF7,
//       $7EF8 and $7EF9 hold their keys $CA, $69 and $84
#include <cstring>

#include "mappers/board_state.h"
#include "mappers/latch_board.h"
#include "mappers/line_counter.h"

namespace {

// ---- 33, 48 ----
struct Tc0190Wiring {
  bool tc0690;
};
constexpr Tc0190Wiring tc0190{false};
constexpr Tc0190Wiring tc0690{true};
const Tc0190Wiring* tcWiring = &tc0190;

struct Tc0190 {
  uint8_t prg[2] = {0, 1};
  uint8_t chr[6] = {};
  uint8_t mirroring = 0;
  uint8_t irqLatch = 0;
  uint8_t irqCounter = 0;
  bool irqReload = false;
  bool irqEnabled = false;
  bool irqPending = false;
} tc;

void applyTc() {
  host::mapPrg8k(8, tc.prg[0] & 0x3F);
  host::mapPrg8k(10, tc.prg[1] & 0x3F);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  host::mapChrRom2k(0, tc.chr[0]);
  host::mapChrRom2k(2, tc.chr[1]);
  for (unsigned k = 0; k < 4; ++k) board::mapChr1k(4 + k, tc.chr[2 + k]);
  board::mirrorVerticalIf(!(tc.mirroring & 0x40));
}

void writeTc(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const unsigned r = offset & 3;
  switch (page & 0xE) {
    case 0x8:
      if (r == 0) {
        tc.prg[0] = byte;
        if (!tcWiring->tc0690) tc.mirroring = byte;
      } else if (r == 1) {
        tc.prg[1] = byte;
      } else {
        tc.chr[r - 2] = byte;
      }
      break;
    case 0xA:
      tc.chr[2 + r] = byte;
      break;
    case 0xC:
      if (!tcWiring->tc0690) break;
      if (r == 0) tc.irqLatch = byte;
      if (r == 1) {
        tc.irqCounter = 0;
        tc.irqReload = true;
      }
      if (r == 2) tc.irqEnabled = true;
      if (r == 3) {
        tc.irqEnabled = false;
        tc.irqPending = false;
        host::setIrqLine(false);
      }
      break;
    default:
      if (tcWiring->tc0690 && r == 0) tc.mirroring = byte;
      break;
  }
  applyTc();
}

LineHookClock tcLineHooks;

uintptr_t scanlineTc(uintptr_t line, uintptr_t mask) {
  if (!tcLineHooks.clocks(line, mask)) return 0;
  const bool zero = clockLineCounter(tc.irqCounter, tc.irqLatch, tc.irqReload);
  if (zero && tc.irqEnabled && !tc.irqPending) {
    tc.irqPending = true;
    host::setIrqLine(true);
  }
  return 0;
}

void describeTc(StateIo& io) {
  io(tc.prg)(tc.chr)(tc.mirroring)(tc.irqLatch)(tc.irqCounter)(tc.irqReload)(tc.irqEnabled)(
      tc.irqPending);
}
using TcState = DescribedState<describeTc, applyTc>;

template <const Tc0190Wiring& board>
void resetTc(uintptr_t*, uintptr_t powerOn) {
  tcWiring = &board;
  if (powerOn) tc = Tc0190{};
  tcLineHooks = LineHookClock{};
  board::setWriteHandlers(8, 15, writeTc);
  applyTc();
}

// ---- 80, 207, 82 ----
struct X1Wiring {
  bool x1017;
  bool nameTablesFromChr;
};
constexpr X1Wiring x1005{false, false};
constexpr X1Wiring x1005NameTables{false, true};
constexpr X1Wiring x1017{true, false};
const X1Wiring* x1Wiring = &x1005;

struct X1 {
  uint8_t chr[6] = {};
  uint8_t control = 0;
  uint8_t ramEnable = 0;
  uint8_t prg[3] = {0, 1, 2};
  uint8_t ramKeys[3] = {};  // X1-017
} x1;

constexpr uint8_t x1017RamKeys[3] = {0xCA, 0x69, 0x84};

constexpr uint16_t x1RamStart = 0x7F00;

void applyX1() {
  const uintptr_t shift = x1Wiring->x1017 ? 2 : 0;
  for (unsigned k = 0; k < 3; ++k) host::mapPrg8k(8 + 2 * k, x1.prg[k] >> shift);
  host::mapPrg8k(14, board::prg8kCount() - 1);
  const unsigned swap = x1Wiring->x1017 && (x1.control & 2) ? 4 : 0;
  host::mapChrRom2k(0 ^ swap, x1.chr[0] >> 1);
  host::mapChrRom2k(2 ^ swap, x1.chr[1] >> 1);
  for (unsigned k = 0; k < 4; ++k) board::mapChr1k((4 + k) ^ swap, x1.chr[2 + k]);
  if (x1Wiring->nameTablesFromChr) {
    const unsigned a = x1.chr[0] >> 7, b = x1.chr[1] >> 7;
    host::setNameTables(a, a, b, b);
  } else {
    board::mirrorVerticalIf(x1.control & 1);
  }
}

void writeX1(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = board::address(page, offset);
  const uint8_t byte = static_cast<uint8_t>(value);
  if (x1Wiring->x1017) {
    if (address < 0x7400) {
      const unsigned part = (address - 0x6000u) / 0x800;
      if (x1.ramKeys[part] == x1017RamKeys[part]) board::writeWorkRam(page, offset, value);
      return;
    }
    if (address >= 0x7EF7 && address <= 0x7EF9) x1.ramKeys[address - 0x7EF7] = byte;
    if (address >= 0x7EF0 && address <= 0x7EF5) x1.chr[address - 0x7EF0] = byte;
    if (address == 0x7EF6) x1.control = byte;
    if (address >= 0x7EFA && address <= 0x7EFC) x1.prg[address - 0x7EFA] = byte;
    applyX1();
    return;
  }
  if (address >= x1RamStart) {
    if (x1.ramEnable == 0xA3) host::getCpuPage(7)[0xF00 + (address & 0x7F)] = byte;
    return;
  }
  if (address >= 0x7EF0 && address <= 0x7EF5) x1.chr[address - 0x7EF0] = byte;
  if (address == 0x7EF6 || address == 0x7EF7) x1.control = byte;
  if (address == 0x7EF8 || address == 0x7EF9) x1.ramEnable = byte;
  if (address >= 0x7EFA && address <= 0x7EFF) x1.prg[(address - 0x7EFA) / 2] = byte;
  applyX1();
}

void describeX1(StateIo& io) { io(x1.chr)(x1.control)(x1.ramEnable)(x1.prg)(x1.ramKeys); }
using X1State = DescribedState<describeX1, applyX1>;

template <const X1Wiring& board>
void resetX1(uintptr_t*, uintptr_t powerOn) {
  x1Wiring = &board;
  if (powerOn) x1 = X1{};
  host::mapWram8k(6, 0);
  board::setWriteHandlers(6, 7, writeX1);
  applyX1();
}

template <class State>
constexpr MapperDefinition withState(int number, MapperReset reset,
                                     MapperScanlineHook hook = nullptr) {
  return {number, reset, nullptr, hook, nullptr, State::save128, State::load128};
}

}  // namespace

extern const MapperDefinition taito33Board = withState<TcState>(33, resetTc<tc0190>);
extern const MapperDefinition taito48Board = withState<TcState>(48, resetTc<tc0690>, scanlineTc);
extern const MapperDefinition taito80Board = withState<X1State>(80, resetX1<x1005>);
extern const MapperDefinition taito207Board = withState<X1State>(207, resetX1<x1005NameTables>);
extern const MapperDefinition taito82Board = withState<X1State>(82, resetX1<x1017>);
