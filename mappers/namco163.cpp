// Namco's 163 (19) and its simpler relatives 175 and 340 (210), one board in
// three wirings:
//   $8000-$BFFF  1 KB CHR banks of pattern pages 0-7 ($800 apart)
//   $C000-$DFFF  163: the name tables ($800 apart): $E0 and above a CIRAM
//                page (bit 0), below a 1 KB CHR ROM bank
//   $E000  8 KB PRG bank at $8000 (bits 0-5); 163: bit 6 sound off;
//          340: bits 6-7 mirroring (one-screen low, vertical, horizontal,
//          one-screen high)
//   $E800  8 KB PRG bank at $A000    $F000  8 KB PRG bank at $C000
//   the last bank fixed at $E000
//   163 only: $4800 the sound RAM at the address of $F800 (bits 0-6, bit 7
//   steps it after each access; apu/chips/namco163_sound.h); $5000 and $5800
//   the IRQ counter's low and high bits (bit 7 of $5800 enables it), which
//   counts up every CPU cycle and requests at $7FFF
// Work RAM: 8 KB at $6000 on the 163 and 175, none on the 340; the 175's
// $C000 bit 0 switches it on (the 163's name-table register keeps it). The sound is
// mixed as the submapper of mapper 19 says (2: none; 4: 16.5 dB, 5: 18.75 dB
// over a 2A03 pulse; else 12 dB).
#include <cstring>

#include "apu/chips/namco163_sound.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"

namespace {

struct NamcoWiring {
  bool n163;
  bool workRam;
  bool mirroringRegister;  // 340
};
constexpr NamcoWiring namco163{true, true, false};
constexpr NamcoWiring namco175{false, true, false};
constexpr NamcoWiring namco340{false, false, true};
const NamcoWiring* wiring = &namco163;

struct Namco {
  uint8_t chr[8] = {};
  uint8_t nameTables[4] = {0xE0, 0xE1, 0xE0, 0xE1};
  uint8_t prg[3] = {0, 1, 2};
  uint8_t soundAddress = 0;
  uint16_t irqCounter = 0;
  bool irqPending = false;
  Namco163Sound sound;
} namco;

bool irqCounting() { return (namco.irqCounter & 0x8000) != 0; }

void applyNameTables() {
  if (!wiring->n163) return;
  for (uint32_t quarter = 0; quarter < 4; ++quarter) {
    const uint8_t value = namco.nameTables[quarter];
    if (value >= 0xE0) {
      host::mapNameTable(quarter, nullptr);
      continue;
    }
    // A CHR ROM page as a name table: pattern page 8 + quarter (unused by the
    // PPU) finds it.
    host::mapChrRom1k(8 + quarter, value);
    host::mapNameTable(quarter, host::getPpuPage(8 + quarter));
  }
}

void applyCiram() {
  if (!wiring->n163) return;
  const uint8_t* n = namco.nameTables;
  host::setNameTables(n[0] & 1, n[1] & 1, n[2] & 1, n[3] & 1);
  applyNameTables();
}

void applyMirroring() {
  // The 340's two bits, as mirrorByMode numbers its layouts.
  constexpr unsigned layouts[4] = {0, 2, 3, 1};
  if (wiring->mirroringRegister)
    board::mirrorByMode(layouts[namco.prg[0] >> 6]);
  else if (!wiring->n163)
    host::mirrorFromHeader();
  else
    applyCiram();
}

// The 175's $C000 (its only register there) lives in the 163's first
// name-table field.
bool workRamOn() { return wiring->n163 || (namco.nameTables[0] & 1); }

void applyWorkRam() {
  if (!wiring->workRam) return;
  if (workRamOn())
    host::mapWram8k(6, 0);
  else
    for (uintptr_t slot : {6, 7}) host::unmapCpuPage(slot);
}

void writeWorkRam(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (workRamOn()) board::writeWorkRam(page, offset, value);
}

void applyAll() {
  host::mapPrg8k(8, namco.prg[0] & 0x3F);
  host::mapPrg8k(10, namco.prg[1] & 0x3F);
  host::mapPrg8k(12, namco.prg[2] & 0x3F);
  host::mapPrg8k(14, board::prg8kCount() - 1);
  for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, namco.chr[slot]);
  applyMirroring();
  applyWorkRam();
}

void setPending(bool up) {
  namco.irqPending = up;
  host::setIrqLine(up);
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const unsigned half = (offset >> 11) & 1;  // the $800 step within the page
  if (page < 0xC) {
    const unsigned slot = (page - 8) * 2 + half;
    namco.chr[slot] = byte;
    board::mapChr1k(slot, byte);
  } else if (page < 0xE) {
    if (!wiring->n163) {
      if (wiring->workRam && page == 0xC && !half) {
        namco.nameTables[0] = byte;
        applyWorkRam();
      }
      return;
    }
    namco.nameTables[(page - 0xC) * 2 + half] = byte;
    applyCiram();
  } else if (page == 0xE || (page == 0xF && !half)) {
    namco.prg[(page - 0xE) * 2 + half] = byte;
    applyAll();
  } else {
    namco.soundAddress = byte;
  }
}

void write45(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  const uint16_t address = board::address(page, offset);
  if (address < 0x4800) return;
  if (address < 0x5000) {
    namco.sound.ram()[namco.soundAddress & 0x7F] = byte;
    if (namco.soundAddress & 0x80) namco.soundAddress = ((namco.soundAddress + 1) & 0x7F) | 0x80;
  } else if (address < 0x5800) {
    namco.irqCounter = static_cast<uint16_t>((namco.irqCounter & 0xFF00) | byte);
    setPending(false);
  } else {
    namco.irqCounter = static_cast<uint16_t>((namco.irqCounter & 0x00FF) | byte << 8);
    setPending(false);
  }
}

uintptr_t read45(uintptr_t page, uintptr_t offset) {
  const uint16_t address = board::address(page, offset);
  if (address < 0x4800) return address >> 8;
  if (address < 0x5000) {
    const uint8_t byte = namco.sound.ram()[namco.soundAddress & 0x7F];
    if (namco.soundAddress & 0x80) namco.soundAddress = ((namco.soundAddress + 1) & 0x7F) | 0x80;
    return byte;
  }
  if (address < 0x5800) return namco.irqCounter & 0xFF;
  return namco.irqCounter >> 8;
}

bool soundOn() { return !(namco.prg[0] & 0x40); }

uint32_t cpuClock(uint32_t cycles) {
  if (irqCounting()) {
    const uint32_t count = namco.irqCounter & 0x7FFF;
    const uint32_t reached = count + cycles >= 0x7FFF ? 0x7FFF : count + cycles;
    if (reached == 0x7FFF && count != 0x7FFF) setPending(true);
    namco.irqCounter = static_cast<uint16_t>(0x8000 | reached);
  }
  if (soundOn()) namco.sound.run(cycles, host::soundLevel);
  if (!irqCounting() || (namco.irqCounter & 0x7FFF) == 0x7FFF) return chipIdle;
  return 0x7FFFu - (namco.irqCounter & 0x7FFF);
}

void describe(StateIo& io) {
  io(namco.chr)(namco.nameTables)(namco.prg)(namco.soundAddress)(namco.irqCounter)(
      namco.irqPending);
  namco.sound.describe(io);
}

void restore() {
  applyAll();
  setPending(namco.irqPending);
  host::soundLevel(0, namco.sound.level());
}

using State = DescribedState<describe, restore>;

template <const NamcoWiring& board>
void reset(uintptr_t*, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) namco = Namco{};
  // The 163's RAM is shared with the companion editor.
  namco.sound.useRam(board.n163 ? host::boardRam("namco 163 ram", Namco163Sound::ramBytes)
                                : nullptr);
  if (powerOn) namco.sound.reset();
  if (board.n163) {
    host::setWriteHandler(4, write45);
    host::setWriteHandler(5, write45);
    host::setReadHandler(4, read45);
    host::setReadHandler(5, read45);
  }
  if (board.workRam && !board.n163) board::setWriteHandlers(6, 7, writeWorkRam);
  board::setWriteHandlers(8, 15, write);
  applyAll();
}

double n163Unit() {
  switch (host::submapper()) {
    case 2:
      return 0;
    case 4:
      return Namco163Sound::unitFor(16.5);
    case 5:
      return Namco163Sound::unitFor(18.75);
    default:
      return Namco163Sound::unitFor(12);
  }
}

BoardExtension n163Extension{.version = BOARD_EXTENSION_VERSION,
                             .cpuClock = cpuClock,
                             .stateSize = State::size,
                             .saveState = State::save,
                             .loadState = State::load};

const BoardExtension plainExtension{.version = BOARD_EXTENSION_VERSION,
                                    .stateSize = State::size,
                                    .saveState = State::save,
                                    .loadState = State::load};

// The sound's level follows the submapper of the image being created.
void created() { n163Extension.soundUnit = n163Unit(); }

}  // namespace

extern const MapperDefinition namco163Board{
    .number = 19, .reset = reset<namco163>, .extension = &n163Extension, .created = created};
extern const MapperDefinition namco175Board{
    .number = 210, .reset = reset<namco175>, .extension = &plainExtension};
extern const MapperDefinition namco340Board{
    .number = 210, .reset = reset<namco340>, .extension = &plainExtension};
