// Bandai's FCG-1/2 and LZ93D50 boards, one board in five wirings:
//   16 submapper 4  FCG-1/2: registers at $6000-$7FFF, the IRQ counter written directly
//   16 submapper 5  LZ93D50: registers at $8000-$FFFF, a latch copied to the
//                   counter by the control write, 24C02 EEPROM with a battery
//   16 (iNES 1)     both register ranges, the LZ93D50's counter, 24C02
//   159             LZ93D50 with a 24C01     157  LZ93D50 (Datach) with a 24C02
//   153             LZ93D50 with 8 KB of work RAM at $6000 (register $D bit 5
//                   enables it) and bit 0 of the CHR registers as PRG bit 18
// Registers by address bits 0-3:
//   0-7  1 KB CHR bank of pattern page 0-7 (153: bit 0 the 256 KB PRG half)
//   8    16 KB PRG bank at $8000; the last bank fixed at $C000
//   9    mirroring: vertical, horizontal, one-screen low, high
//   A    bit 0 IRQ enabled; acknowledges (LZ93D50: the latch goes to the counter)
//   B, C IRQ counter (FCG) or latch (LZ93D50) low and high byte
//   D    EEPROM: bit 5 SCL, bit 6 SDA, bit 7 the chip's output readable
// The counter counts down every CPU cycle while enabled and requests when it
// reaches 0. The EEPROM answers at $6000-$7FFF, bit 4; its bytes are a board
// memory block ("24c01 eeprom", "24c02 eeprom") and the battery file.
#include <cstring>

#include "apu/chips/sound_chip.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"
#include "mappers/serial_eeprom.h"

namespace {

enum class Eeprom : uint8_t { none, c01, c02 };

struct BandaiWiring {
  bool lowRegisters;   // $6000-$7FFF
  bool highRegisters;  // $8000-$FFFF
  bool latchedCounter;
  Eeprom eeprom;
  bool workRam;  // 153
};
constexpr BandaiWiring fcg{true, false, false, Eeprom::none, false};
constexpr BandaiWiring lz93d50{false, true, true, Eeprom::c02, false};
constexpr BandaiWiring either{true, true, true, Eeprom::c02, false};
constexpr BandaiWiring lz93d50c01{false, true, true, Eeprom::c01, false};
constexpr BandaiWiring lz93d50Ram{false, true, true, Eeprom::none, true};
const BandaiWiring* wiring = &either;

struct Bandai {
  uint8_t chr[8] = {};
  uint8_t prg = 0;
  uint8_t mirroring = 0;
  bool irqEnabled = false;
  uint16_t irqCounter = 0;
  uint16_t irqLatch = 0;
  bool irqPending = false;
  uint8_t eepromControl = 0;
  SerialEeprom eeprom;
} bandai;

// The $6000-$7FFF reads show the EEPROM's output from the work RAM's last 8 KB.
constexpr uintptr_t readBackBank = 7;
constexpr uintptr_t readBackOffset = readBackBank * 8192;

uint8_t* workRam() { return host::getCpuPage(6) - readBackOffset; }

bool hasEeprom() { return wiring->eeprom != Eeprom::none; }

// The EEPROM's bytes: a board memory block of their own, which the companion
// editor opens and the battery file holds; without the host's block, the
// first bytes of work RAM (the battery file then too).
uint8_t* eepromMemory() {
  const bool c01 = wiring->eeprom == Eeprom::c01;
  const uint32_t bytes = c01 ? 128 : 256;
  uint8_t* own = host::boardRam(c01 ? "24c01 eeprom" : "24c02 eeprom", bytes);
  if (!own) return workRam();
  host::batteryMemory(own, bytes);
  return own;
}

void showEepromOutput() {
  const bool bit = (bandai.eepromControl & 0x80) && bandai.eeprom.output();
  uint8_t* page = host::getCpuPage(6);
  std::memset(page, bit ? 0x10 : 0x00, 4096);
  std::memset(host::getCpuPage(7), bit ? 0x10 : 0x00, 4096);
}

void applyPrg() {
  const uintptr_t outer = wiring->workRam ? (bandai.chr[0] & 1) << 4 : 0;
  host::mapPrg16k(8, outer | (bandai.prg & 0x0F));
  host::mapPrg16k(12, outer | 0x0F);
  if (wiring->workRam) {
    if (bandai.eepromControl & 0x20)
      host::mapWram8k(6, 0);
    else
      for (uintptr_t slot : {6, 7}) host::unmapCpuPage(slot);
  }
}

void applyAll() {
  applyPrg();
  if (!wiring->workRam)
    for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, bandai.chr[slot]);
  else
    board::mapChr8k(0);
  board::mirrorByMode((bandai.mirroring & 3) ^ 2);
}

void setPending(bool up) {
  bandai.irqPending = up;
  host::setIrqLine(up);
}

void writeRegister(unsigned r, uint8_t value) {
  if (r < 8) {
    bandai.chr[r] = value;
    if (wiring->workRam)
      applyPrg();
    else
      board::mapChr1k(r, value);
    return;
  }
  switch (r) {
    case 8:
      bandai.prg = value;
      applyPrg();
      break;
    case 9:
      bandai.mirroring = value;
      board::mirrorByMode((value & 3) ^ 2);
      break;
    case 0xA:
      bandai.irqEnabled = value & 1;
      if (wiring->latchedCounter) bandai.irqCounter = bandai.irqLatch;
      setPending(false);
      break;
    case 0xB:
    case 0xC: {
      uint16_t& target = wiring->latchedCounter ? bandai.irqLatch : bandai.irqCounter;
      target = r == 0xB ? static_cast<uint16_t>((target & 0xFF00) | value)
                        : static_cast<uint16_t>((target & 0x00FF) | value << 8);
      break;
    }
    case 0xD:
      bandai.eepromControl = value;
      if (wiring->workRam) {
        applyPrg();
      } else if (hasEeprom()) {
        bandai.eeprom.setLines(value & 0x20, value & 0x40);
        showEepromOutput();
      }
      break;
    default:
      break;
  }
}

void writeLow(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (wiring->lowRegisters)
    writeRegister(offset & 0x0F, static_cast<uint8_t>(value));
  else if (wiring->workRam && (bandai.eepromControl & 0x20))
    board::writeWorkRam(page, offset, value);
}

void writeHigh(uintptr_t, uintptr_t offset, uintptr_t value) {
  if (wiring->highRegisters) writeRegister(offset & 0x0F, static_cast<uint8_t>(value));
}

uint32_t cpuClock(uint32_t cycles) {
  if (!bandai.irqEnabled) return chipIdle;
  const uint32_t counter = bandai.irqCounter;
  if (counter != 0 && cycles >= counter) setPending(true);
  bandai.irqCounter = static_cast<uint16_t>(counter - cycles);
  if (bandai.irqPending || bandai.irqCounter == 0) return chipIdle;
  return bandai.irqCounter;
}

void describe(StateIo& io) {
  io(bandai.chr)(bandai.prg)(bandai.mirroring)(bandai.irqEnabled)(bandai.irqCounter)(
      bandai.irqLatch)(bandai.irqPending)(bandai.eepromControl);
  bandai.eeprom.describe(io);
}

void restore() {
  applyAll();
  setPending(bandai.irqPending);
  if (hasEeprom()) {
    host::mapWram8k(6, readBackBank);
    showEepromOutput();
  }
}

using State = DescribedState<describe, restore>;

template <const BandaiWiring& board>
void reset(uintptr_t*, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) bandai = Bandai{};
  board::setWriteHandlers(6, 7, writeLow);
  board::setWriteHandlers(8, 15, writeHigh);
  applyAll();
  if (hasEeprom()) {
    host::mapWram8k(6, readBackBank);
    bandai.eeprom.attach(eepromMemory(), board.eeprom == Eeprom::c01);
    showEepromOutput();
  } else if (!board.workRam) {
    for (uintptr_t slot : {6, 7}) host::unmapCpuPage(slot);
  }
}

template <const BandaiWiring& board>
uintptr_t batteryBytes() {
  if (board.workRam) return host::nes2() ? host::facts().prgNvramBytes : 8192;
  return board.eeprom == Eeprom::c01 ? 128 : board.eeprom == Eeprom::c02 ? 256 : 0;
}

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION, .cpuClock = cpuClock};

template <const BandaiWiring& board>
constexpr MapperDefinition definitionFor(int number) {
  return {number,     reset<board>,       nullptr, nullptr, nullptr, State::save128, State::load128,
          &extension, batteryBytes<board>};
}

}  // namespace

extern const MapperDefinition bandaiFcgBoard = definitionFor<fcg>(16);
extern const MapperDefinition bandaiLz93d50Board = definitionFor<lz93d50>(16);
extern const MapperDefinition bandai16Board = definitionFor<either>(16);
extern const MapperDefinition bandai153Board = definitionFor<lz93d50Ram>(153);
extern const MapperDefinition bandai157Board = definitionFor<lz93d50>(157);
extern const MapperDefinition bandai159Board = definitionFor<lz93d50c01>(159);
