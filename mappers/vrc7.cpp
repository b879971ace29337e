// 85 VRC7 (Konami), with the FM sound of apu/chips/vrc7_sound.h on the VRC7a.
// The register's second address line is A4 on the VRC7a (submapper 2) and
// A3 on the VRC7b (submapper 1); images without a submapper hear both.
//   $8000 8 KB PRG at $8000   $8000+line 8 KB PRG at $A000   $9000 8 KB PRG at $C000
//   the last bank fixed at $E000
//   $9010 sound register select   $9030 sound register data
//   $A000-$D000 (and +line) 1 KB CHR banks 0-7
//   $E000 bits 0-1 mirroring (vertical, horizontal, one-screen low, high),
//         bit 6 sound held silent, bit 7 work RAM at $6000 enabled
//   $E000+line IRQ latch, $F000 IRQ control, $F000+line acknowledge (mappers/vrc_irq.h)
#include <cstring>

#include "apu/chips/vrc7_sound.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"
#include "mappers/vrc_irq.h"

namespace {

struct Vrc7Wiring {
  uint16_t secondLine;
};
constexpr Vrc7Wiring vrc7a{0x10};
constexpr Vrc7Wiring vrc7b{0x08};
constexpr Vrc7Wiring vrc7ab{0x18};
const Vrc7Wiring* wiring = &vrc7ab;

struct Vrc7 {
  uint8_t prg[3] = {};
  uint8_t chr[8] = {};
  uint8_t control = 0;  // $E000
  uint8_t soundRegister = 0;
  VrcIrq irq;
  Vrc7Sound sound;
} vrc7;

void applyPrg() {
  for (unsigned k = 0; k < 3; ++k) host::mapPrg8k(8 + 2 * k, vrc7.prg[k] & 0x3F);
  host::mapPrg8k(14, board::prg8kCount() - 1);
}

void applyControl() {
  board::mirrorByMode((vrc7.control & 3) ^ 2);
  if (vrc7.control & 0x80)
    host::mapWram8k(6, 0);
  else
    for (uintptr_t slot : {6, 7}) host::unmapCpuPage(slot);
}

void applyAll() {
  applyPrg();
  for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, vrc7.chr[slot]);
  applyControl();
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const unsigned second = (offset & wiring->secondLine) ? 1 : 0;
  switch (page) {
    case 0x8:
      vrc7.prg[second] = byte;
      applyPrg();
      break;
    case 0x9:
      if ((offset & 0x30) == 0x10) {
        vrc7.soundRegister = byte;
      } else if ((offset & 0x30) == 0x30) {
        vrc7.sound.write(vrc7.soundRegister, byte);
      } else if (!second) {
        vrc7.prg[2] = byte;
        applyPrg();
      }
      break;
    case 0xA:
    case 0xB:
    case 0xC:
    case 0xD: {
      const unsigned slot = (page - 0xA) * 2 + second;
      vrc7.chr[slot] = byte;
      board::mapChr1k(slot, byte);
      break;
    }
    case 0xE:
      if (second) {
        vrc7.irq.latch = byte;
      } else {
        vrc7.control = byte;
        applyControl();
      }
      break;
    default:
      if (second)
        vrc7.irq.acknowledge();
      else
        vrc7.irq.writeControl(byte);
      break;
  }
}

void writeWorkRam(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (vrc7.control & 0x80) board::writeWorkRam(page, offset, value);
}

uint32_t cpuClock(uint32_t cycles) {
  vrc7.irq.run(cycles);
  // Held silent, the chip is reset and makes no sound.
  if (!(vrc7.control & 0x40)) vrc7.sound.run(cycles, host::soundLevel);
  return vrc7.irq.untilRequest();
}

void describe(StateIo& io) {
  io(vrc7.prg)(vrc7.chr)(vrc7.control)(vrc7.soundRegister);
  vrc7.irq.describe(io);
  vrc7.sound.describe(io);
}

void restore() {
  applyAll();
  host::setIrqLine(vrc7.irq.pending);
  host::soundLevel(0, vrc7.sound.level());
}

using State = DescribedState<describe, restore>;

template <const Vrc7Wiring& board>
void reset(uintptr_t*, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) {
    vrc7 = Vrc7{};
    vrc7.sound.reset();
  }
  board::setWriteHandlers(6, 7, writeWorkRam);
  board::setWriteHandlers(8, 15, write);
  applyAll();
}

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION,
                               .cpuClock = cpuClock,
                               .soundUnit = Vrc7Sound::unit,
                               .stateSize = State::size,
                               .saveState = State::save,
                               .loadState = State::load};

}  // namespace

extern const MapperDefinition vrc7Board{
    .number = 85, .reset = reset<vrc7ab>, .extension = &extension};
extern const MapperDefinition vrc7aBoard{
    .number = 85, .reset = reset<vrc7a>, .extension = &extension};
extern const MapperDefinition vrc7bBoard{
    .number = 85, .reset = reset<vrc7b>, .extension = &extension};
