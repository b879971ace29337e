// 24 VRC6a, 26 VRC6b (Konami): the same chip, with address lines A0 and A1
// wired to its register inputs the other way round on the 26 boards.
//   $8000-$8003 16 KB PRG bank at $8000   $C000-$C003 8 KB PRG bank at $C000
//   the last 8 KB fixed at $E000
//   $9000-$B002 sound (apu/chips/vrc6_sound.h)
//   $B003 bits 0-1 CHR layout, bits 2-3 mirroring (vertical, horizontal,
//         one-screen low, high), bit 5 2 KB banks take A10 from the PPU,
//         bit 7 work RAM at $6000 enabled
//   $D000-$D003, $E000-$E003 CHR registers R0-R7
//   $F000 IRQ latch, $F001 IRQ control, $F002 IRQ acknowledge (mappers/vrc_irq.h)
// CHR layouts: 0 eight 1 KB banks R0-R7; 1 four 2 KB banks R0-R3; 2 and 3
// 1 KB banks R0-R3 at $0000-$0FFF and 2 KB banks R4, R5 at $1000-$1FFF.
#include <cstring>

#include "apu/chips/vrc6_sound.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"
#include "mappers/vrc_irq.h"

namespace {

struct Vrc6Wiring {
  bool swappedLines;  // A1 to the register input of A0 and back
};
constexpr Vrc6Wiring vrc6a{false};
constexpr Vrc6Wiring vrc6b{true};
const Vrc6Wiring* wiring = &vrc6a;

struct Vrc6 {
  uint8_t prg16 = 0;
  uint8_t prg8 = 0;
  uint8_t chr[8] = {};
  uint8_t layout = 0;  // $B003
  VrcIrq irq;
  Vrc6Sound sound;
} vrc6;

unsigned registerOf(uintptr_t offset) {
  const unsigned a0 = offset & 1, a1 = (offset >> 1) & 1;
  return wiring->swappedLines ? (a0 << 1 | a1) : (a1 << 1 | a0);
}

void applyPrg() {
  host::mapPrg16k(8, vrc6.prg16);
  host::mapPrg8k(12, vrc6.prg8);
  host::mapPrg8k(14, board::prg8kCount() - 1);
}

void map2k(unsigned slot, uint8_t bank) {
  if (vrc6.layout & 0x20) {
    board::mapChr1k(slot, bank & 0xFE);
    board::mapChr1k(slot + 1, bank | 1);
  } else {
    board::mapChr1k(slot, bank);
    board::mapChr1k(slot + 1, bank);
  }
}

void applyChr() {
  switch (vrc6.layout & 3) {
    case 0:
      for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, vrc6.chr[slot]);
      break;
    case 1:
      for (unsigned k = 0; k < 4; ++k) map2k(2 * k, vrc6.chr[k]);
      break;
    default:
      for (unsigned slot = 0; slot < 4; ++slot) board::mapChr1k(slot, vrc6.chr[slot]);
      map2k(4, vrc6.chr[4]);
      map2k(6, vrc6.chr[5]);
      break;
  }
}

void applyMirroringAndRam() {
  board::mirrorByMode(((vrc6.layout >> 2) & 3) ^ 2);
  if (vrc6.layout & 0x80)
    host::mapWram8k(6, 0);
  else
    for (uintptr_t slot : {6, 7}) host::unmapCpuPage(slot);
}

void applyAll() {
  applyPrg();
  applyChr();
  applyMirroringAndRam();
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const unsigned r = registerOf(offset);
  const uint16_t chipRegister = static_cast<uint16_t>(page << 12 | r);
  switch (page) {
    case 0x8:
      vrc6.prg16 = byte & 0x0F;
      applyPrg();
      break;
    case 0x9:
    case 0xA:
      vrc6.sound.write(chipRegister, byte, host::soundLevel);
      break;
    case 0xB:
      if (r == 3) {
        vrc6.layout = byte;
        applyChr();
        applyMirroringAndRam();
      } else {
        vrc6.sound.write(chipRegister, byte, host::soundLevel);
      }
      break;
    case 0xC:
      vrc6.prg8 = byte & 0x1F;
      applyPrg();
      break;
    case 0xD:
    case 0xE:
      vrc6.chr[(page - 0xD) * 4 + r] = byte;
      applyChr();
      break;
    case 0xF:
      if (r == 0) vrc6.irq.latch = byte;
      if (r == 1) vrc6.irq.writeControl(byte);
      if (r == 2) vrc6.irq.acknowledge();
      break;
  }
}

void writeWorkRam(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (vrc6.layout & 0x80) board::writeWorkRam(page, offset, value);
}

uint32_t cpuClock(uint32_t cycles) {
  vrc6.irq.run(cycles);
  vrc6.sound.run(cycles, host::soundLevel);
  return vrc6.irq.untilRequest();
}

void describe(StateIo& io) {
  io(vrc6.prg16)(vrc6.prg8)(vrc6.chr)(vrc6.layout);
  vrc6.irq.describe(io);
  vrc6.sound.describe(io);
}

void restore() {
  applyAll();
  host::setIrqLine(vrc6.irq.pending);
  host::soundLevel(0, vrc6.sound.level());
}

using State = DescribedState<describe, restore>;

template <const Vrc6Wiring& board>
void reset(uintptr_t*, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) {
    vrc6 = Vrc6{};
    vrc6.sound.reset();
  }
  board::setWriteHandlers(6, 7, writeWorkRam);
  board::setWriteHandlers(8, 15, write);
  applyAll();
}

const BoardExtension extension{
    .version = BOARD_EXTENSION_VERSION, .cpuClock = cpuClock, .soundUnit = Vrc6Sound::unit};

constexpr MapperDefinition definitionFor(int number, MapperReset reset) {
  return {number, reset, nullptr, nullptr, nullptr, State::save128, State::load128, &extension};
}

}  // namespace

extern const MapperDefinition vrc6aBoard = definitionFor(24, reset<vrc6a>);
extern const MapperDefinition vrc6bBoard = definitionFor(26, reset<vrc6b>);
