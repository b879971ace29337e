// 69 Sunsoft FME-7 (and the 5A and 5B, which add the sound of
// apu/chips/sunsoft5b_sound.h). $8000 selects a command, $A000 gives its
// parameter:
//   0-7  1 KB CHR bank of pattern page 0-7
//   8    $6000-$7FFF: bits 0-5 8 KB bank, bit 6 work RAM instead of ROM,
//        bit 7 the RAM enabled
//   9-B  8 KB PRG bank at $8000, $A000, $C000; the last bank fixed at $E000
//   C    mirroring: vertical, horizontal, one-screen low, high
//   D    IRQ: bit 0 requests enabled, bit 7 the counter counts; acknowledges
//   E, F IRQ counter low and high byte
// The counter counts down every CPU cycle and requests when it passes 0 to
// $FFFF. $C000 selects a sound register, $E000 writes it.
#include <cstring>

#include "apu/chips/sunsoft5b_sound.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"

namespace {

struct Fme7 {
  uint8_t command = 0;
  uint8_t chr[8] = {};
  uint8_t prg[4] = {};  // $6000 (command 8) and $8000-$C000
  uint8_t mirroring = 0;
  uint8_t irqControl = 0;
  uint16_t irqCounter = 0;
  bool irqPending = false;
  uint8_t soundRegister = 0;
  Sunsoft5bSound sound;
} fme7;

bool workRamSelected() { return (fme7.prg[0] & 0x40) != 0; }

void applyLowWindow() {
  if (!workRamSelected()) {
    host::mapPrg8k(6, fme7.prg[0] & 0x3F);
  } else if (fme7.prg[0] & 0x80) {
    host::mapWram8k(6, 0);
  } else {
    host::unmapCpuPage(6);
    host::unmapCpuPage(7);
  }
}

void applyPrg() {
  applyLowWindow();
  for (unsigned k = 1; k < 4; ++k) host::mapPrg8k(6 + 2 * k, fme7.prg[k]);
  host::mapPrg8k(14, board::prg8kCount() - 1);
}

void applyAll() {
  applyPrg();
  for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, fme7.chr[slot]);
  board::mirrorByMode((fme7.mirroring & 3) ^ 2);
}

void setPending(bool up) {
  fme7.irqPending = up;
  host::setIrqLine(up);
}

void writeParameter(uint8_t value) {
  const unsigned command = fme7.command & 0x0F;
  if (command < 8) {
    fme7.chr[command] = value;
    board::mapChr1k(command, value);
  } else if (command < 12) {
    fme7.prg[command - 8] = value;
    applyPrg();
  } else if (command == 12) {
    fme7.mirroring = value;
    board::mirrorByMode((value & 3) ^ 2);
  } else if (command == 13) {
    fme7.irqControl = value;
    setPending(false);
  } else if (command == 14) {
    fme7.irqCounter = static_cast<uint16_t>((fme7.irqCounter & 0xFF00) | value);
  } else {
    fme7.irqCounter = static_cast<uint16_t>((fme7.irqCounter & 0x00FF) | value << 8);
  }
}

void write(uintptr_t page, uintptr_t, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (page & 0xE) {
    case 0x8:
      fme7.command = byte;
      break;
    case 0xA:
      writeParameter(byte);
      break;
    case 0xC:
      fme7.soundRegister = byte;
      break;
    default:
      // The chip hears only register numbers 0-15.
      if (!(fme7.soundRegister & 0xF0))
        fme7.sound.write(fme7.soundRegister, byte, host::soundLevel);
      break;
  }
}

void writeLowWindow(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (workRamSelected() && (fme7.prg[0] & 0x80)) board::writeWorkRam(page, offset, value);
}

uint32_t cpuClock(uint32_t cycles) {
  if (fme7.irqControl & 0x80) {
    // Passing 0 to $FFFF requests once for each time round.
    const uint32_t counter = fme7.irqCounter;
    if (cycles > counter && (fme7.irqControl & 1)) setPending(true);
    fme7.irqCounter = static_cast<uint16_t>(counter - cycles);
  }
  fme7.sound.run(cycles, host::soundLevel);
  if (!(fme7.irqControl & 0x80) || !(fme7.irqControl & 1) || fme7.irqPending) return chipIdle;
  return uint32_t{fme7.irqCounter} + 1;
}

void describe(StateIo& io) {
  io(fme7.command)(fme7.chr)(fme7.prg)(fme7.mirroring)(fme7.irqControl)(fme7.irqCounter)(
      fme7.irqPending)(fme7.soundRegister);
  fme7.sound.describe(io);
}

void restore() {
  applyAll();
  host::setIrqLine(fme7.irqPending);
  host::soundLevel(0, fme7.sound.level());
}

using State = DescribedState<describe, restore>;

void reset(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) {
    fme7 = Fme7{};
    fme7.sound.reset();
  }
  board::setWriteHandlers(6, 7, writeLowWindow);
  board::setWriteHandlers(8, 15, write);
  applyAll();
}

const BoardExtension extension{
    .version = BOARD_EXTENSION_VERSION, .cpuClock = cpuClock, .soundUnit = Sunsoft5bSound::unit};

}  // namespace

extern const MapperDefinition fme7Board{69,      reset,          nullptr,        nullptr,
                                        nullptr, State::save128, State::load128, &extension};
