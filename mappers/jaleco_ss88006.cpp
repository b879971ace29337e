// 18 Jaleco SS88006: every register a nibble.
//   $8000-$8003 8 KB PRG at $8000 (low, high nibble), $A000 (the next two);
//   $9000-$9001 8 KB PRG at $C000; the last bank fixed at $E000
//   $9002 bit 0 work RAM enabled, bit 1 writable
//   $A000-$D003 1 KB CHR banks 0-7, two registers each (low, high nibble)
//   $E000-$E003 the IRQ reload value, four nibbles from the lowest
//   $F000 acknowledge and reload; $F001 bit 0 enabled, bits 1-3 the counter's
//   width (16, 12, 8 or 4 bits from bit 3 down); $F002 mirroring (horizontal,
//   vertical, one-screen low, high)
// The counter counts down every CPU cycle within its width and requests
// when that part reaches 0.
#include "apu/chips/sound_chip.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"

namespace {

struct Ss88006 {
  uint8_t prg[3] = {0, 1, 2};
  uint8_t chr[8] = {};
  uint8_t ram = 0;
  uint16_t reload = 0;
  uint16_t counter = 0;
  uint8_t control = 0;
  uint8_t mirroring = 0;
  bool pending = false;
} jaleco;

uint16_t counterMask() {
  if (jaleco.control & 8) return 0x000F;
  if (jaleco.control & 4) return 0x00FF;
  if (jaleco.control & 2) return 0x0FFF;
  return 0xFFFF;
}

void setNibble(uint8_t& target, bool high, uint8_t value) {
  target = static_cast<uint8_t>(high ? (target & 0x0F) | (value & 0x0F) << 4
                                     : (target & 0xF0) | (value & 0x0F));
}

void apply() {
  for (unsigned k = 0; k < 3; ++k) host::mapPrg8k(8 + 2 * k, jaleco.prg[k]);
  host::mapPrg8k(14, board::prg8kCount() - 1);
  for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, jaleco.chr[slot]);
  constexpr unsigned layouts[4] = {3, 2, 0, 1};
  board::mirrorByMode(layouts[jaleco.mirroring & 3]);
  if (jaleco.ram & 1)
    host::mapWram8k(6, 0);
  else
    for (uintptr_t slot : {6, 7}) host::unmapCpuPage(slot);
}

void setPending(bool up) {
  jaleco.pending = up;
  host::setIrqLine(up);
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const unsigned r = offset & 3;
  const unsigned index = (page - 8) * 4 + r;  // 0-31 over $8000-$F003
  if (index < 6) {
    setNibble(jaleco.prg[index / 2], index & 1, byte);
  } else if (index == 6) {
    jaleco.ram = byte;
  } else if (index >= 8 && index < 24) {
    setNibble(jaleco.chr[(index - 8) / 2], index & 1, byte);
  } else if (page == 0xE) {
    const unsigned shift = r * 4;
    jaleco.reload =
        static_cast<uint16_t>((jaleco.reload & ~(0xF << shift)) | (byte & 0x0F) << shift);
  } else if (page == 0xF) {
    if (r == 0) {
      jaleco.counter = jaleco.reload;
      setPending(false);
    } else if (r == 1) {
      jaleco.control = byte & 0x0F;
      setPending(false);
    } else if (r == 2) {
      jaleco.mirroring = byte;
    }
  }
  apply();
}

void writeWorkRam(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if ((jaleco.ram & 3) == 3) board::writeWorkRam(page, offset, value);
}

uint32_t cpuClock(uint32_t cycles) {
  if (!(jaleco.control & 1)) return chipIdle;
  const uint16_t mask = counterMask();
  const uint32_t part = jaleco.counter & mask;
  if (part != 0 && cycles >= part) setPending(true);
  jaleco.counter = static_cast<uint16_t>((jaleco.counter & ~mask) | ((part - cycles) & mask));
  const uint32_t left = jaleco.counter & mask;
  return jaleco.pending || left == 0 ? chipIdle : left;
}

void describe(StateIo& io) {
  io(jaleco.prg)(jaleco.chr)(jaleco.ram)(jaleco.reload)(jaleco.counter)(jaleco.control)(
      jaleco.mirroring)(jaleco.pending);
}
void restore() {
  apply();
  host::setIrqLine(jaleco.pending);
}
using State = DescribedState<describe, restore>;

void reset(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) jaleco = Ss88006{};
  board::setWriteHandlers(6, 7, writeWorkRam);
  board::setWriteHandlers(8, 15, write);
  apply();
}

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION, .cpuClock = cpuClock};

}  // namespace

extern const MapperDefinition jaleco18Board{18,      reset,          nullptr,        nullptr,
                                            nullptr, State::save128, State::load128, &extension};
