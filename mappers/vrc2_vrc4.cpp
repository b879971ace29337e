// Konami's VRC2 and VRC4, one board in many wirings: which CPU address lines
// reach the chip's two register inputs differs from board to board (and
// mapper 21, 23 and 25 images without a submapper may be either of two, so
// both lines are heard), and the VRC2 lacks the VRC4's PRG mode, one-screen
// mirroring and IRQ. By register, after the wiring:
//   $8000 5-bit 8 KB PRG bank at $8000 (at $C000 in VRC4 PRG mode 1)
//   $9000 mirroring: VRC2 bit 0 (vertical, horizontal); VRC4 bits 0-1
//         (vertical, horizontal, one-screen low, high)
//   $9002 VRC4: bit 1 PRG mode (the second-last bank and $8000's swap)
//   $A000 8 KB PRG bank at $A000; the last two banks at $C000 (or $8000) and $E000
//   $B000-$E003 CHR: two registers per 1 KB bank, low nibble then high bits
//   $F000, $F001 VRC4 IRQ latch low and high nibble, $F002 control, $F003
//         acknowledge (mappers/vrc_irq.h)
// VRC2a (22) drops bit 0 of its CHR banks. 8 KB of work RAM at $6000.
#include <cstring>

#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"
#include "mappers/vrc_irq.h"

namespace {

struct VrcWiring {
  uint16_t firstLines;   // address lines that set register input 0
  uint16_t secondLines;  // and input 1
  bool vrc4;
  bool chrHalved;  // VRC2a
};

constexpr VrcWiring vrc4a{0x02, 0x04, true, false};
constexpr VrcWiring vrc4c{0x40, 0x80, true, false};
constexpr VrcWiring vrc4ac{0x42, 0x84, true, false};
constexpr VrcWiring vrc2a{0x02, 0x01, false, true};
constexpr VrcWiring vrc4f{0x01, 0x02, true, false};
constexpr VrcWiring vrc4e{0x04, 0x08, true, false};
constexpr VrcWiring vrc4ef{0x05, 0x0A, true, false};
constexpr VrcWiring vrc2b{0x01, 0x02, false, false};
constexpr VrcWiring vrc4b{0x02, 0x01, true, false};
constexpr VrcWiring vrc4d{0x08, 0x04, true, false};
constexpr VrcWiring vrc4bd{0x0A, 0x05, true, false};
constexpr VrcWiring vrc2c{0x02, 0x01, false, false};

const VrcWiring* wiring = &vrc4a;

struct Vrc {
  uint8_t prg[2] = {0, 1};
  uint8_t mirroring = 0;
  uint8_t prgMode = 0;
  uint16_t chr[8] = {};
  VrcIrq irq;
} vrc;

unsigned registerOf(uintptr_t offset) {
  return ((offset & wiring->firstLines) ? 1 : 0) | ((offset & wiring->secondLines) ? 2 : 0);
}

void applyPrg() {
  const uintptr_t secondLast = board::prg8kCount() - 2;
  const bool swapped = wiring->vrc4 && (vrc.prgMode & 2);
  host::mapPrg8k(8, swapped ? secondLast : vrc.prg[0]);
  host::mapPrg8k(10, vrc.prg[1]);
  host::mapPrg8k(12, swapped ? vrc.prg[0] : secondLast);
  host::mapPrg8k(14, secondLast + 1);
}

void applyChr() {
  for (unsigned slot = 0; slot < 8; ++slot)
    board::mapChr1k(slot, wiring->chrHalved ? vrc.chr[slot] >> 1 : vrc.chr[slot]);
}

void applyMirroring() {
  if (wiring->vrc4)
    board::mirrorByMode((vrc.mirroring & 3) ^ 2);
  else if (vrc.mirroring & 1)
    host::mirrorHorizontal();
  else
    host::mirrorVertical();
}

void applyAll() {
  applyPrg();
  applyChr();
  applyMirroring();
  host::mapWram8k(6, 0);
}

void writeChr(uintptr_t page, unsigned r, uint8_t value) {
  const unsigned bank = (page - 0xB) * 2 + (r >> 1);
  uint16_t& chr = vrc.chr[bank];
  if (r & 1)
    chr = static_cast<uint16_t>((chr & 0x0F) | (value & (wiring->vrc4 ? 0x1F : 0x0F)) << 4);
  else
    chr = static_cast<uint16_t>((chr & 0x1F0) | (value & 0x0F));
  board::mapChr1k(bank, wiring->chrHalved ? chr >> 1 : chr);
}

void writeIrq(unsigned r, uint8_t value) {
  switch (r) {
    case 0:
      vrc.irq.latch = static_cast<uint8_t>((vrc.irq.latch & 0xF0) | (value & 0x0F));
      break;
    case 1:
      vrc.irq.latch = static_cast<uint8_t>((vrc.irq.latch & 0x0F) | value << 4);
      break;
    case 2:
      vrc.irq.writeControl(value);
      break;
    default:
      vrc.irq.acknowledge();
      break;
  }
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const unsigned r = registerOf(offset);
  switch (page) {
    case 0x8:
    case 0x9:
      if (page == 0x8) {
        vrc.prg[0] = byte & 0x1F;
      } else if (r == 0 || !wiring->vrc4) {
        vrc.mirroring = byte;
        applyMirroring();
        break;
      } else if (r == 2) {
        vrc.prgMode = byte;
      } else {
        break;
      }
      applyPrg();
      break;
    case 0xA:
      vrc.prg[1] = byte & 0x1F;
      applyPrg();
      break;
    case 0xF:
      if (wiring->vrc4) writeIrq(r, byte);
      break;
    default:
      writeChr(page, r, byte);
      break;
  }
}

uint32_t cpuClock(uint32_t cycles) {
  vrc.irq.run(cycles);
  return vrc.irq.untilRequest();
}

void describe(StateIo& io) {
  io(vrc.prg)(vrc.mirroring)(vrc.prgMode)(vrc.chr);
  vrc.irq.describe(io);
}

void restore() {
  applyAll();
  host::setIrqLine(vrc.irq.pending);
}

using State = DescribedState<describe, restore>;

template <const VrcWiring& board>
void reset(uintptr_t*, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) vrc = Vrc{};
  board::setWriteHandlers(8, 15, write);
  applyAll();
}

const BoardExtension vrc4Extension{.version = BOARD_EXTENSION_VERSION, .cpuClock = cpuClock};

template <const VrcWiring& board>
constexpr MapperDefinition definitionFor(int number) {
  return {number,  reset<board>,   nullptr,        nullptr,
          nullptr, State::save128, State::load128, board.vrc4 ? &vrc4Extension : nullptr};
}

}  // namespace

extern const MapperDefinition vrc4aBoard = definitionFor<vrc4a>(21);
extern const MapperDefinition vrc4cBoard = definitionFor<vrc4c>(21);
extern const MapperDefinition vrc4acBoard = definitionFor<vrc4ac>(21);
extern const MapperDefinition vrc2aBoard = definitionFor<vrc2a>(22);
extern const MapperDefinition vrc4fBoard = definitionFor<vrc4f>(23);
extern const MapperDefinition vrc4eBoard = definitionFor<vrc4e>(23);
extern const MapperDefinition vrc4efBoard = definitionFor<vrc4ef>(23);
extern const MapperDefinition vrc2bBoard = definitionFor<vrc2b>(23);
extern const MapperDefinition vrc4bBoard = definitionFor<vrc4b>(25);
extern const MapperDefinition vrc4dBoard = definitionFor<vrc4d>(25);
extern const MapperDefinition vrc4bdBoard = definitionFor<vrc4bd>(25);
extern const MapperDefinition vrc2cBoard = definitionFor<vrc2c>(25);
