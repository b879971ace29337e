// Sunsoft-3 (67) and Sunsoft-4 (68), registers by $x800 of their 4 KB page:
//   67  $8800, $9800, $A800, $B800 2 KB CHR banks; $C800 the IRQ counter
//       (high byte, then low byte); $D800 bit 4 IRQ enabled (acknowledges);
//       $E800 mirroring (vertical, horizontal, one-screen low, high); $F800
//       16 KB PRG at $8000, the last at $C000. The counter counts down every
//       CPU cycle and requests when it passes 0 to $FFFF, then stops.
//   68  $8000-$B000 2 KB CHR banks; $C000, $D000 1 KB CHR ROM banks (bit 7
//       always set) that $E000 bit 4 puts in place of the name tables, laid
//       out by $E000 bits 0-1 as the mirroring; $F000 bits 0-3 16 KB PRG at
//       $8000, bit 4 work RAM enabled
#include "apu/chips/sound_chip.h"
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

// ---- 67 ----
struct Sunsoft3 {
  uint8_t chr[4] = {};
  uint8_t prg = 0;
  uint8_t mirroring = 0;
  uint16_t counter = 0;
  bool highNext = true;
  bool enabled = false;
  bool pending = false;
} s3;

void apply3() {
  host::mapPrg16k(8, s3.prg);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  for (unsigned k = 0; k < 4; ++k) host::mapChrRom2k(2 * k, s3.chr[k]);
  board::mirrorByMode((s3.mirroring & 3) ^ 2);
}

void setPending3(bool up) {
  s3.pending = up;
  host::setIrqLine(up);
}

void write3(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  if (!(offset & 0x800)) {
    // The $x000 half acknowledges on the IRQ's page.
    if (page == 0x8) setPending3(false);
    return;
  }
  switch (page) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
      s3.chr[page - 8] = byte;
      break;
    case 0xC:
      s3.counter = s3.highNext ? static_cast<uint16_t>((s3.counter & 0xFF) | byte << 8)
                               : static_cast<uint16_t>((s3.counter & 0xFF00) | byte);
      s3.highNext = !s3.highNext;
      break;
    case 0xD:
      s3.enabled = byte & 0x10;
      s3.highNext = true;
      setPending3(false);
      break;
    case 0xE:
      s3.mirroring = byte;
      break;
    default:
      s3.prg = byte;
      break;
  }
  apply3();
}

uint32_t clock3(uint32_t cycles) {
  if (!s3.enabled) return chipIdle;
  if (cycles > s3.counter) {
    s3.counter = static_cast<uint16_t>(s3.counter - cycles);
    s3.enabled = false;
    setPending3(true);
    return chipIdle;
  }
  s3.counter = static_cast<uint16_t>(s3.counter - cycles);
  return uint32_t{s3.counter} + 1;
}

void describe3(StateIo& io) {
  io(s3.chr)(s3.prg)(s3.mirroring)(s3.counter)(s3.highNext)(s3.enabled)(s3.pending);
}
void restore3() {
  apply3();
  host::setIrqLine(s3.pending);
}
using State3 = DescribedState<describe3, restore3>;

void reset3(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) s3 = Sunsoft3{};
  host::mapWram8k(6, 0);
  board::setWriteHandlers(8, 15, write3);
  apply3();
}

const BoardExtension extension3{.version = BOARD_EXTENSION_VERSION, .cpuClock = clock3};

// ---- 68 ----
struct Sunsoft4 {
  uint8_t chr[4] = {};
  uint8_t nameTables[2] = {0x80, 0x80};
  uint8_t control = 0;
  uint8_t prg = 0;
} s4;

// The CHR ROM pages that serve as name tables, found through pattern pages
// 8 and 9, which the PPU never shows.
void applyNameTables4() {
  constexpr unsigned ciram[4][4] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
  const unsigned* layout = ciram[s4.control & 3];
  host::setNameTables(layout[0], layout[1], layout[2], layout[3]);
  if (!(s4.control & 0x10) || board::chrIsRam()) return;
  host::mapChrRom1k(8, s4.nameTables[0] | 0x80);
  host::mapChrRom1k(9, s4.nameTables[1] | 0x80);
  for (uint32_t quarter = 0; quarter < 4; ++quarter)
    host::mapNameTable(quarter, host::getPpuPage(8 + layout[quarter]));
}

void apply4() {
  host::mapPrg16k(8, s4.prg & 0x0F);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  for (unsigned k = 0; k < 4; ++k) host::mapChrRom2k(2 * k, s4.chr[k]);
  if (s4.prg & 0x10)
    host::mapWram8k(6, 0);
  else
    for (uintptr_t slot : {6, 7}) host::unmapCpuPage(slot);
  applyNameTables4();
}

void write4(uintptr_t page, uintptr_t, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  if (page < 0xC)
    s4.chr[page - 8] = byte;
  else if (page < 0xE)
    s4.nameTables[page - 0xC] = byte;
  else if (page == 0xE)
    s4.control = byte;
  else
    s4.prg = byte;
  apply4();
}

void writeWorkRam4(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (s4.prg & 0x10) board::writeWorkRam(page, offset, value);
}

void describe4(StateIo& io) { io(s4.chr)(s4.nameTables)(s4.control)(s4.prg); }
using State4 = DescribedState<describe4, apply4>;

void reset4(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) s4 = Sunsoft4{};
  board::setWriteHandlers(6, 7, writeWorkRam4);
  board::setWriteHandlers(8, 15, write4);
  apply4();
}

}  // namespace

extern const MapperDefinition sunsoft3Board{67,      reset3,          nullptr,         nullptr,
                                            nullptr, State3::save128, State3::load128, &extension3};
extern const MapperDefinition sunsoft4Board{68,      reset4,          nullptr,        nullptr,
                                            nullptr, State4::save128, State4::load128};
