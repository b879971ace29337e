// 64 Tengen RAMBO-1: an MMC3 with more registers. $8000 selects R0-R15 for
// $8001 (bit 5 1 KB CHR mode, bit 6 PRG mode, bit 7 CHR inversion):
//   R0, R1 2 KB CHR banks (in 1 KB mode R0, R8, R1, R9 four 1 KB banks)
//   R2-R5 1 KB CHR banks; R6, R7, RF 8 KB PRG banks: $8000, $A000, $C000
//   (PRG mode 1: RF, R6, R7); the last bank fixed at $E000
// $A000 bit 0 horizontal; $C000 IRQ latch; $C001 bit 0 counts CPU cycles
// (one clock every 4) instead of scanlines, and reloads; $E000 disables and
// acknowledges, $E001 enables. A reload takes the latch and one more.
// 158 Tengen 800037 wires bit 7 of the CHR bank of pattern page q to name
// table q's A10 in place of $A000, as TxSROM does on the MMC3.
#include <cstring>

#include "apu/chips/sound_chip.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/line_counter.h"
#include "mappers/mapper_registry.h"

namespace {

struct Rambo1 {
  uint8_t registers[16] = {0, 2, 4, 5, 6, 7, 0, 1, 1, 3, 0, 0, 0, 0, 0, 2};
  uint8_t select = 0;
  uint8_t mirroring = 0;
  uint8_t latch = 0;
  uint8_t counter = 0;
  bool reload = false;
  bool cycleMode = false;
  uint8_t prescaler = 0;
  bool enabled = false;
  bool pending = false;
} rambo;

LineHookClock lineHooks;
bool nameTablesFromChr = false;

void apply() {
  const uint8_t* r = rambo.registers;
  const uintptr_t last = board::prg8kCount() - 1;
  const bool swapped = rambo.select & 0x40;
  host::mapPrg8k(8, swapped ? r[15] : r[6]);
  host::mapPrg8k(10, swapped ? r[6] : r[7]);
  host::mapPrg8k(12, swapped ? r[7] : r[15]);
  host::mapPrg8k(14, last);
  uint8_t pages[8];
  if (rambo.select & 0x20) {
    pages[0] = r[0];
    pages[1] = r[8];
    pages[2] = r[1];
    pages[3] = r[9];
  } else {
    pages[0] = r[0] & 0xFE;
    pages[1] = r[0] | 1;
    pages[2] = r[1] & 0xFE;
    pages[3] = r[1] | 1;
  }
  for (unsigned k = 0; k < 4; ++k) pages[4 + k] = r[2 + k];
  const unsigned inverted = (rambo.select & 0x80) ? 4 : 0;
  for (unsigned page = 0; page < 8; ++page) board::mapChr1k(page ^ inverted, pages[page]);
  if (nameTablesFromChr) {
    const auto a10 = [&](unsigned quarter) { return pages[quarter ^ inverted] >> 7; };
    host::setNameTables(a10(0), a10(1), a10(2), a10(3));
  } else {
    board::mirrorVerticalIf(!(rambo.mirroring & 1));
  }
}

void setPending(bool up) {
  rambo.pending = up;
  host::setIrqLine(up);
}

void clockCounter() {
  if (rambo.reload) {
    rambo.counter = rambo.latch ? rambo.latch + 1 : 0;
    rambo.reload = false;
  } else if (rambo.counter == 0) {
    rambo.counter = rambo.latch;
  } else {
    --rambo.counter;
  }
  if (rambo.counter == 0 && rambo.enabled && !rambo.pending) setPending(true);
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const bool odd = offset & 1;
  switch (page & 0xE) {
    case 0x8:
      if (odd)
        rambo.registers[rambo.select & 0x0F] = byte;
      else
        rambo.select = byte;
      apply();
      break;
    case 0xA:
      if (!odd) {
        rambo.mirroring = byte;
        apply();
      }
      break;
    case 0xC:
      if (!odd) {
        rambo.latch = byte;
      } else {
        rambo.cycleMode = byte & 1;
        rambo.reload = true;
        rambo.prescaler = 0;
      }
      break;
    default:
      if (!odd) {
        rambo.enabled = false;
        setPending(false);
      } else {
        rambo.enabled = true;
      }
      break;
  }
}

uintptr_t scanlineHook(uintptr_t line, uintptr_t mask) {
  if (lineHooks.clocks(line, mask) && !rambo.cycleMode) clockCounter();
  return 0;
}

uint32_t cpuClock(uint32_t cycles) {
  if (!rambo.cycleMode) return chipIdle;
  for (uint32_t k = 0; k < cycles; ++k)
    if (++rambo.prescaler == 4) {
      rambo.prescaler = 0;
      clockCounter();
    }
  return 4;
}

void describe(StateIo& io) {
  io(rambo.registers)(rambo.select)(rambo.mirroring)(rambo.latch)(rambo.counter)(rambo.reload)(
      rambo.cycleMode)(rambo.prescaler)(rambo.enabled)(rambo.pending);
}
void restore() {
  apply();
  host::setIrqLine(rambo.pending);
}
using State = DescribedState<describe, restore>;

template <bool tengen800037>
void reset(uintptr_t*, uintptr_t powerOn) {
  nameTablesFromChr = tengen800037;
  if (powerOn) rambo = Rambo1{};
  lineHooks = LineHookClock{};
  board::setWriteHandlers(8, 15, write);
  apply();
}

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION, .cpuClock = cpuClock};

}  // namespace

extern const MapperDefinition rambo1Board{64,      reset<false>,   nullptr,        scanlineHook,
                                          nullptr, State::save128, State::load128, &extension};
extern const MapperDefinition tengen800037Board{
    158, reset<true>, nullptr, scanlineHook, nullptr, State::save128, State::load128, &extension};
