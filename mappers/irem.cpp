// Irem's boards:
//   32  G-101: $8000 8 KB PRG at $8000 (at $C000 in PRG mode 1), $9000 bit 0
//       horizontal, bit 1 PRG mode, $A000 8 KB PRG at $A000, $B000-$B007
//       1 KB CHR banks; the second-last bank at $C000 (or $8000), the last at
//       $E000. Submapper 1 (Major League): one-screen, no PRG mode.
//   65  H3001: $8000, $A000, $C000 8 KB PRG; $9001 bit 7 horizontal; $9003
//       bit 7 IRQ enabled, $9004 the counter reloaded, $9005-$9006 its
//       reload value (high, low); $B000-$B007 1 KB CHR banks. The counter
//       counts down every CPU cycle and requests when it reaches 0, then stops.
//   77  Napoleon Senki: bits 0-3 32 KB PRG, bits 4-7 2 KB CHR ROM at $0000,
//       CHR RAM at $0800-$1FFF, four screens
//   78  bits 0-2 16 KB PRG at $8000 (the last at $C000), bits 4-7 8 KB CHR,
//       bit 3 mirroring: submapper 1 one-screen page, else vertical when set
//   97  TAM-S1: the last 16 KB at $8000, bits 0-3 16 KB PRG at $C000, bits
//       6-7 mirroring (one-screen low, horizontal, vertical, one-screen high)
#include "apu/chips/sound_chip.h"
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

// ---- 32 G-101 ----
struct G101 {
  uint8_t prg[2] = {0, 1};
  uint8_t control = 0;
  uint8_t chr[8] = {};
} g101;

bool majorLeague() { return host::submapper() == 1; }

void applyG101() {
  const uintptr_t secondLast = board::prg8kCount() - 2;
  const bool swapped = !majorLeague() && (g101.control & 2);
  host::mapPrg8k(8, swapped ? secondLast : g101.prg[0]);
  host::mapPrg8k(10, g101.prg[1]);
  host::mapPrg8k(12, swapped ? g101.prg[0] : secondLast);
  host::mapPrg8k(14, secondLast + 1);
  for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, g101.chr[slot]);
  if (majorLeague())
    host::mirrorSingleLow();
  else
    board::mirrorVerticalIf(!(g101.control & 1));
}

void writeG101(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  if (page < 0xA) {
    if (page == 8)
      g101.prg[0] = byte & 0x1F;
    else
      g101.control = byte;
  } else if (page < 0xB) {
    g101.prg[1] = byte & 0x1F;
  } else if (page == 0xB) {
    g101.chr[offset & 7] = byte;
  }
  applyG101();
}

void describeG101(StateIo& io) { io(g101.prg)(g101.control)(g101.chr); }
using G101State = DescribedState<describeG101, applyG101>;

void resetG101(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) g101 = G101{};
  host::mapWram8k(6, 0);
  board::setWriteHandlers(8, 15, writeG101);
  applyG101();
}

// ---- 65 H3001 ----
struct H3001 {
  uint8_t prg[3] = {0, 1, 0xFE};
  uint8_t chr[8] = {};
  uint8_t mirroring = 0;
  bool irqEnabled = false;
  uint16_t irqCounter = 0;
  uint16_t irqReload = 0;
  bool irqPending = false;
} h3001;

void applyH3001() {
  for (unsigned k = 0; k < 3; ++k) host::mapPrg8k(8 + 2 * k, h3001.prg[k]);
  host::mapPrg8k(14, board::prg8kCount() - 1);
  for (unsigned slot = 0; slot < 8; ++slot) board::mapChr1k(slot, h3001.chr[slot]);
  board::mirrorVerticalIf(!(h3001.mirroring & 0x80));
}

void setH3001Pending(bool up) {
  h3001.irqPending = up;
  host::setIrqLine(up);
}

void writeH3001(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (page) {
    case 0x8:
    case 0xA:
    case 0xC:
      h3001.prg[(page - 8) / 2] = byte;
      break;
    case 0x9:
      switch (offset & 7) {
        case 1:
          h3001.mirroring = byte;
          break;
        case 3:
          h3001.irqEnabled = byte & 0x80;
          setH3001Pending(false);
          break;
        case 4:
          h3001.irqCounter = h3001.irqReload;
          setH3001Pending(false);
          break;
        case 5:
          h3001.irqReload = static_cast<uint16_t>((h3001.irqReload & 0xFF) | byte << 8);
          break;
        case 6:
          h3001.irqReload = static_cast<uint16_t>((h3001.irqReload & 0xFF00) | byte);
          break;
        default:
          break;
      }
      break;
    case 0xB:
      h3001.chr[offset & 7] = byte;
      break;
    default:
      break;
  }
  applyH3001();
}

uint32_t clockH3001(uint32_t cycles) {
  if (!h3001.irqEnabled || h3001.irqCounter == 0) return chipIdle;
  if (cycles >= h3001.irqCounter) {
    h3001.irqCounter = 0;
    setH3001Pending(true);
    return chipIdle;
  }
  h3001.irqCounter = static_cast<uint16_t>(h3001.irqCounter - cycles);
  return h3001.irqCounter;
}

void describeH3001(StateIo& io) {
  io(h3001.prg)(h3001.chr)(h3001.mirroring)(h3001.irqEnabled)(h3001.irqCounter)(h3001.irqReload)(
      h3001.irqPending);
}
void restoreH3001() {
  applyH3001();
  host::setIrqLine(h3001.irqPending);
}
using H3001State = DescribedState<describeH3001, restoreH3001>;

void resetH3001(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) h3001 = H3001{};
  board::setWriteHandlers(8, 15, writeH3001);
  applyH3001();
}

const BoardExtension h3001Extension{.version = BOARD_EXTENSION_VERSION, .cpuClock = clockH3001};

// ---- the latches ----
void apply77(uint8_t v) {
  host::mapPrg32k(8, v & 0x0F);
  host::mapChrRom2k(0, v >> 4);
  host::mapChrRam2k(2, 1);
  host::mapChrRam4k(4, 1);
  host::mirrorFourScreen();
}

void apply78(uint8_t v) {
  host::mapPrg16k(8, v & 7);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr8k(v >> 4);
  if (host::submapper() == 1)
    board::mirrorByMode((v >> 3) & 1);
  else
    board::mirrorVerticalIf(v & 8);
}

void apply97(uint8_t v) {
  host::mapPrg16k(8, board::prg16kCount() - 1);
  host::mapPrg16k(12, v & 0x0F);
  board::mapChr8k(0);
  constexpr unsigned layouts[4] = {0, 3, 2, 1};
  board::mirrorByMode(layouts[v >> 6]);
}

constexpr LatchBoardConfig irem77{77, 8, 15, false, false, apply77};
constexpr LatchBoardConfig irem78{78, 8, 15, false, false, apply78, 0, 0, 0xFF};
constexpr LatchBoardConfig irem97{97, 8, 15, false, false, apply97};

}  // namespace

extern const MapperDefinition iremG101Board{32,      resetG101,          nullptr,           nullptr,
                                            nullptr, G101State::save128, G101State::load128};
extern const MapperDefinition iremH3001Board{65,
                                             resetH3001,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             H3001State::save128,
                                             H3001State::load128,
                                             &h3001Extension};
extern const MapperDefinition irem77Board = LatchBoard<irem77>::definition();
extern const MapperDefinition irem78Board = LatchBoard<irem78>::definition();
extern const MapperDefinition irem97Board = LatchBoard<irem97>::definition();
