// Boards of today's homebrew:
//   30  UNROM 512: bits 0-4 16 KB PRG at $8000 (the last at $C000), bits 5-6
//       8 KB of its 32 KB CHR RAM, bit 7 the one-screen page. The header's
//       mirroring bits say the wiring: horizontal, vertical, one-screen by
//       bit 7 (four-screen bit alone), four screens (both). With a battery
//       its PRG is a flash ROM that the game writes through its command
//       sequences at $8000-$BFFF ($5555 = $AA, $2AAA = $55, then $A0 and the
//       byte; or $80, $AA, $55 and $30 at a 4 KB sector to erase it), the
//       register then at $C000-$FFFF only; the flash is the battery file.
//   31  (NSF-like) $5000-$5FFF: address bits 0-2 choose the 4 KB PRG window
//       at $8000 + n x 4 KB that the written bank fills; $FFFx starts at the last
//   111 GTROM: $5000-$5FFF and $7000-$7FFF bits 0-3 32 KB PRG, bit 4 8 KB of
//       its 16 KB CHR RAM, bit 5 the second page of four name tables
//   218 Magic Floor: no CHR memory; the console's 2 KB of name-table RAM is
//       all of the PPU's memory, its page chosen by PPU A10 (vertical bit),
//       A11 (neither bit), A12 (both) or A13 (four-screen bit alone)
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

// ---- 30 ----
struct Unrom512 {
  uint8_t latch = 0;
  uint8_t flashStep = 0;
} unrom;

uint8_t* prgBase() { return host::getCpuPage(12) - (board::prg16kCount() - 1) * 16384; }

bool flashable() { return host::hasBattery(); }

void applyUnrom() {
  host::mapPrg16k(8, unrom.latch & 0x1F);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChrRam8kWithin((unrom.latch >> 5) & 3);
  const bool vertical = host::imageFlags() & 1;
  const bool fourBit = host::imageFlags() & 8;
  const uintptr_t page = unrom.latch >> 7;
  if (fourBit && vertical)
    host::setNameTables(0, 1, 2, 3);
  else if (fourBit)
    host::setNameTables(page, page, page, page);  // the host's mirrorings would be four-screen
  else
    board::mirrorVerticalIf(vertical);
}

// The flash's command sequences, at flash addresses: the bank at $8000 times
// 16 KB plus the address within the window.
enum FlashStep : uint8_t { ready, unlock1, unlock2, program, erase1, erase2, erase3 };

void writeFlash(uint32_t address, uint8_t value) {
  const uint32_t command = address & 0x7FFF;
  uint8_t& step = unrom.flashStep;
  if (step == program) {
    prgBase()[address % host::prgSize()] &= value;
    step = ready;
    return;
  }
  if (step == erase3) {
    if (value == 0x30) std::memset(prgBase() + (address & ~0xFFFu) % host::prgSize(), 0xFF, 4096);
    if (value == 0x10) std::memset(prgBase(), 0xFF, host::prgSize());
    step = ready;
    return;
  }
  const bool first = command == 0x5555, second = command == 0x2AAA;
  if ((step == ready || step == erase1) && first && value == 0xAA) {
    step = step == ready ? unlock1 : erase2;
  } else if ((step == unlock1 || step == erase2) && second && value == 0x55) {
    step = step == unlock1 ? unlock2 : erase3;
  } else if (step == unlock2 && first && value == 0xA0) {
    step = program;
  } else if (step == unlock2 && first && value == 0x80) {
    step = erase1;
  } else {
    step = ready;
  }
}

void writeUnrom(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  if (flashable() && page < 0xC) {
    writeFlash(uint32_t{unrom.latch & 0x1Fu} * 16384 + ((page & 3) << 12 | offset), byte);
    return;
  }
  unrom.latch = byte;
  applyUnrom();
}

void describeUnrom(StateIo& io) { io(unrom.latch)(unrom.flashStep); }
using UnromState = DescribedState<describeUnrom, applyUnrom>;

void resetUnrom(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) unrom = Unrom512{};
  board::setWriteHandlers(8, 15, writeUnrom);
  applyUnrom();
  if (flashable()) host::batteryMemory(prgBase(), static_cast<uint32_t>(host::prgSize()));
}

// ---- 31 ----
uint8_t nsfBanks[8] = {};

void applyNsf() {
  for (unsigned k = 0; k < 8; ++k) host::mapPrg4k(8 + k, nsfBanks[k]);
  board::mapChr8k(0);
  host::mirrorFromHeader();
}

void writeNsf(uintptr_t, uintptr_t offset, uintptr_t value) {
  nsfBanks[offset & 7] = static_cast<uint8_t>(value);
  host::mapPrg4k(8 + (offset & 7), nsfBanks[offset & 7]);
}

void describeNsf(StateIo& io) { io(nsfBanks); }
using NsfState = DescribedState<describeNsf, applyNsf>;

void resetNsf(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) {
    for (uint8_t& bank : nsfBanks) bank = 0;
    nsfBanks[7] = 0xFF;
  }
  host::setWriteHandler(5, writeNsf);
  applyNsf();
}

// ---- 111 ----
void apply111(uint8_t v) {
  host::mapPrg32k(8, v & 0x0F);
  host::mapChrRam8k(0, (v >> 4) & 1);
  const uintptr_t page = (v & 0x20) ? 4 : 0;
  host::setNameTables(page, page + 1, page + 2, page + 3);
}
constexpr LatchBoardConfig gtrom{111, 5, 7, false, false, apply111, 0xD000, 0x5000};

// ---- 218 ----
void reset218(uintptr_t*, uintptr_t) {
  host::mapPrg32k(8, 0);
  const uintptr_t flags = host::imageFlags();
  const bool vertical = flags & 1, four = flags & 8;
  // The PPU address line that chooses the page, as a 1 KB page number's bit.
  const unsigned line = four ? (vertical ? 2 : 3) : (vertical ? 0 : 1);
  const auto pageOf = [&](unsigned kilobyte) { return (kilobyte >> line) & 1; };
  for (unsigned slot = 0; slot < 8; ++slot) host::mapChrRam1k(slot, pageOf(slot));
  // The two pages, found through pattern pages 8 and 9, which the PPU never shows.
  host::mapChrRam1k(8, 0);
  host::mapChrRam1k(9, 1);
  host::setNameTables(0, 1, 0, 1);
  for (uint32_t quarter = 0; quarter < 4; ++quarter)
    host::mapNameTable(quarter, host::getPpuPage(8 + pageOf(8 + quarter)));
}

// The flash is the battery file; no work RAM is declared for it.
uintptr_t noWorkRam() { return 0; }

}  // namespace

extern const MapperDefinition unrom512Board{.number = 30,
                                            .reset = resetUnrom,
                                            .saveState = UnromState::save128,
                                            .loadState = UnromState::load128,
                                            .batteryBytes = noWorkRam,
                                            .chrRamBytes = 32768};
extern const MapperDefinition nsfBoard{31,      resetNsf,          nullptr,          nullptr,
                                       nullptr, NsfState::save128, NsfState::load128};
extern const MapperDefinition gtromBoard = LatchBoard<gtrom>::definition();
extern const MapperDefinition magicFloorBoard{.number = 218, .reset = reset218};
