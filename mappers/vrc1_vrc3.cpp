// Konami's VRC1 (75) and VRC3 (73):
//   75  $8000, $A000, $C000 8 KB PRG (the last fixed at $E000); $9000 bit 0
//       horizontal, bits 1-2 bit 4 of the CHR banks at $0000 and $1000;
//       $E000, $F000 low four bits of the 4 KB CHR banks
//   73  $8000-$BFFF the IRQ reload value, a nibble a page from the lowest;
//       $C000 bit 1 enabled, bit 0 the enable taken back on acknowledge,
//       bit 2 an 8-bit counter; $D000 acknowledge; $F000 16 KB PRG at $8000.
//       The counter counts up every CPU cycle and requests when it passes
//       $FFFF (or $FF), taking the reload value again. CHR RAM, work RAM.
#include "apu/chips/sound_chip.h"
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

// ---- 75 ----
struct Vrc1 {
  uint8_t prg[3] = {};
  uint8_t control = 0;
  uint8_t chr[2] = {};
} vrc1;

void apply1() {
  for (unsigned k = 0; k < 3; ++k) host::mapPrg8k(8 + 2 * k, vrc1.prg[k] & 0x0F);
  host::mapPrg8k(14, board::prg8kCount() - 1);
  board::mapChr4k(0, (vrc1.chr[0] & 0x0F) | (vrc1.control & 2) << 3);
  board::mapChr4k(4, (vrc1.chr[1] & 0x0F) | (vrc1.control & 4) << 2);
  board::mirrorVerticalIf(!(vrc1.control & 1));
}

void write1(uintptr_t page, uintptr_t, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (page) {
    case 0x8:
    case 0xA:
    case 0xC:
      vrc1.prg[(page - 8) / 2] = byte;
      break;
    case 0x9:
      vrc1.control = byte;
      break;
    case 0xE:
    case 0xF:
      vrc1.chr[page - 0xE] = byte;
      break;
    default:
      break;
  }
  apply1();
}

void describe1(StateIo& io) { io(vrc1.prg)(vrc1.control)(vrc1.chr); }
using State1 = DescribedState<describe1, apply1>;

void reset1(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) vrc1 = Vrc1{};
  board::setWriteHandlers(8, 15, write1);
  apply1();
}

// ---- 73 ----
struct Vrc3 {
  uint8_t prg = 0;
  uint16_t reload = 0;
  uint16_t counter = 0;
  uint8_t control = 0;
  bool pending = false;
} vrc3;

void apply3() {
  host::mapPrg16k(8, vrc3.prg & 7);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr8k(0);
  host::mirrorFromHeader();
  host::mapWram8k(6, 0);
}

void setPending(bool up) {
  vrc3.pending = up;
  host::setIrqLine(up);
}

void write3(uintptr_t page, uintptr_t, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  if (page < 0xC) {
    const unsigned shift = (page - 8) * 4;
    vrc3.reload = static_cast<uint16_t>((vrc3.reload & ~(0xF << shift)) | (byte & 0x0F) << shift);
  } else if (page == 0xC) {
    vrc3.control = byte & 7;
    if (byte & 2) vrc3.counter = vrc3.reload;
    setPending(false);
  } else if (page == 0xD) {
    setPending(false);
    vrc3.control = static_cast<uint8_t>((vrc3.control & ~2) | (vrc3.control & 1) << 1);
  } else if (page == 0xF) {
    vrc3.prg = byte;
    apply3();
  }
}

uint32_t clock3(uint32_t cycles) {
  if (!(vrc3.control & 2)) return chipIdle;
  const bool narrow = vrc3.control & 4;
  const uint32_t mask = narrow ? 0xFF : 0xFFFF;
  while (cycles) {
    const uint32_t toOverflow = mask + 1 - (vrc3.counter & mask);
    if (cycles < toOverflow) {
      vrc3.counter =
          static_cast<uint16_t>((vrc3.counter & ~mask) | ((vrc3.counter + cycles) & mask));
      break;
    }
    cycles -= toOverflow;
    vrc3.counter = narrow ? static_cast<uint16_t>((vrc3.counter & 0xFF00) | (vrc3.reload & 0xFF))
                          : vrc3.reload;
    setPending(true);
  }
  return mask + 1 - (vrc3.counter & mask);
}

void describe3(StateIo& io) { io(vrc3.prg)(vrc3.reload)(vrc3.counter)(vrc3.control)(vrc3.pending); }
void restore3() {
  apply3();
  host::setIrqLine(vrc3.pending);
}
using State3 = DescribedState<describe3, restore3>;

void reset3(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) vrc3 = Vrc3{};
  board::setWriteHandlers(8, 15, write3);
  apply3();
}

const BoardExtension extension3{.version = BOARD_EXTENSION_VERSION, .cpuClock = clock3};

}  // namespace

extern const MapperDefinition vrc1Board{75,      reset1,          nullptr,        nullptr,
                                        nullptr, State1::save128, State1::load128};
extern const MapperDefinition vrc3Board{73,      reset3,          nullptr,         nullptr,
                                        nullptr, State3::save128, State3::load128, &extension3};
