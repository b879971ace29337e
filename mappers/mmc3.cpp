// 4 MMC3 (TxROM) and its relatives:
//   118 TxSROM: the name tables follow bit 7 of the CHR banks of the pattern
//       pages $0000-$0FFF (page q's bank for name table q); $A000 does nothing
//   119 TQROM: CHR banks with bit 6 set show the board's 8 KB CHR RAM instead
//       of CHR ROM (bank AND 7)
//   206 Namco 108 (DxROM, the MMC3's forerunner): only the bank select and
//       data registers, at $8000-$9FFF, without PRG mode or CHR inversion;
//       6-bit CHR and 4-bit PRG banks, mirroring as the header says, no work
//       RAM, no IRQ
// MMC6 (HKROM) carries the same number as the MMC3. Its 1 KB of work RAM at
// $7000 is switched on by bit 5 of the bank select, which the MMC3 ignores,
// and its $A001 holds read (bits 7, 5) and write (bits 6, 4) enables of the two
// halves instead of enable and protect. The first bank select with bit 5 set
// makes the board an MMC6; it then maps its work RAM while a read enable is
// set and takes writes while a write enable is set (the halves are not told
// apart, and the 8 KB at $6000 stand for the 1 KB and its mirrors).
// The MMC3's registers at $8000-$FFFF, chosen by address bits 13-14 and 0:
//   $8000 even  bank select: bits 0-2 register R0-R7 for the next $8001 write,
//               bit 6 PRG mode, bit 7 CHR inversion
//   $8001 odd   bank data: R0, R1 2 KB CHR banks (bit 0 ignored), R2-R5 1 KB CHR
//               banks, R6, R7 8 KB PRG banks
//   $A000 even  mirroring: bit 0 clear vertical, set horizontal (four-screen
//               boards keep four screens: the host sees to it)
//   $A001 odd   work RAM: bit 7 enable, bit 6 write protect
//   $C000 even  IRQ latch          $C001 odd  IRQ reload (counter reloads at its next clock)
//   $E000 even  IRQ disable and acknowledge    $E001 odd  IRQ enable
// PRG: $8000 R6 (mode 0) or the second-last bank (mode 1), $A000 R7, $C000 the
// other of the two, $E000 the last bank. CHR without inversion: R0 at $0000,
// R1 at $0800, R2-R5 at $1000-$1C00; inversion swaps the two halves.
//
// The scanline counter. On the board it is clocked by PPU A12 rising, once per
// line at the sprite pattern fetches near the end of the pre-render line and
// of each visible line (background at $0000, sprites at $1000), and only while
// the PPU renders. The line hook arrives at that point of those lines: hook 0
// in the pre-render line, hook L + 1 right after visible line L was drawn, so
// hooks 0-240 are the 241 clocking lines. The vertical-blank hooks do not
// clock: neither NTSC's second call with 240 nor 241 and later. A mask with
// neither background nor sprites enabled stops the clocks, as the idle PPU
// does. A clock reloads the counter from the latch when it is 0 or a reload
// was asked for, else decrements it; a counter of 0 after the clock raises the
// request while IRQs are enabled (so a latch of 0 requests on every line).
// With latch N, the request comes right after visible line N - 1 is drawn and
// the handler's changes show from line N on.
//
// The request and the I flag. The host enters the interrupt at once when
// asked, without looking at I, and the plug-in cannot read I. The board keeps
// its request line (pending until $E000 acknowledges it, and saved with the
// state) and calls the host once when the line goes up, never again while it
// stays up. Holding the call back for I would need I; guessing it would delay
// the split of every game that, as games do, runs its frame with I clear, so
// a request made during SEI (the NMI handler still running into the
// pre-render line, a bank switch guarded by SEI) is delivered at once too.
#include <cstring>

#include "mappers/board.h"
#include "mappers/mapper_registry.h"

namespace {

enum class Variant { mmc3, txsrom, tqrom, namco108 };
Variant variant = Variant::mmc3;

struct Mmc3 {
  uint8_t banks[8] = {0, 2, 4, 5, 6, 7, 0, 1};
  uint8_t bankSelect = 0;
  uint8_t mirroring = 0;
  uint8_t workRamControl = 0x80;
  uint8_t irqLatch = 0;
  uint8_t irqCounter = 0;
  bool irqReload = false;
  bool irqEnabled = false;
  bool irqPending = false;
  bool mmc6 = false;
} mmc3;

// The previous hook's line; between frames a vertical-blank line, never 0.
constexpr uintptr_t noLine = ~uintptr_t{0};
uintptr_t lastLine = noLine;

bool workRamEnabled() {
  if (variant == Variant::namco108) return false;
  if (mmc3.mmc6) return (mmc3.bankSelect & 0x20) && (mmc3.workRamControl & 0xA0);
  return (mmc3.workRamControl & 0x80) != 0;
}
bool workRamWritable() {
  if (mmc3.mmc6) return workRamEnabled() && (mmc3.workRamControl & 0x50);
  return workRamEnabled() && !(mmc3.workRamControl & 0x40);
}

void applyPrg() {
  const uintptr_t secondLast = board::prg8kCount() - 2;
  const bool swapped = (mmc3.bankSelect & 0x40) != 0;
  host::mapPrg8k(8, swapped ? secondLast : mmc3.banks[6]);
  host::mapPrg8k(10, mmc3.banks[7]);
  host::mapPrg8k(12, swapped ? mmc3.banks[6] : secondLast);
  host::mapPrg8k(14, secondLast + 1);
}

// The 1 KB CHR bank of each pattern page.
void chrPageBanks(uint8_t (&pages)[8]) {
  const unsigned inverted = (mmc3.bankSelect & 0x80) ? 4 : 0;
  pages[0 ^ inverted] = mmc3.banks[0] & 0xFE;
  pages[1 ^ inverted] = mmc3.banks[0] | 1;
  pages[2 ^ inverted] = mmc3.banks[1] & 0xFE;
  pages[3 ^ inverted] = mmc3.banks[1] | 1;
  for (unsigned k = 0; k < 4; ++k) pages[(4 + k) ^ inverted] = mmc3.banks[2 + k];
}

void applyChr() {
  uint8_t pages[8];
  chrPageBanks(pages);
  for (uintptr_t slot = 0; slot < 8; ++slot) {
    if (variant == Variant::tqrom && (pages[slot] & 0x40))
      host::mapChrRam1k(slot, pages[slot] & 0x07);
    else
      board::mapChr1k(slot, pages[slot]);
  }
  if (variant == Variant::txsrom)
    host::setNameTables(pages[0] >> 7, pages[1] >> 7, pages[2] >> 7, pages[3] >> 7);
}

void applyMirroring() {
  if (variant == Variant::txsrom) return;  // set with the CHR banks
  if (variant == Variant::namco108)
    host::mirrorFromHeader();
  else if (mmc3.mirroring & 1)
    host::mirrorHorizontal();
  else
    host::mirrorVertical();
}

void applyWorkRam() {
  if (workRamEnabled()) {
    host::mapWram8k(6, 0);
  } else {
    host::unmapCpuPage(6);
    host::unmapCpuPage(7);
  }
}

void applyAll() {
  applyPrg();
  applyChr();
  applyMirroring();
  applyWorkRam();
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  uint8_t byte = static_cast<uint8_t>(value);
  const bool odd = offset & 1;
  if (variant == Variant::namco108) {
    if (page > 9) return;
    if (!odd)
      byte &= 0x07;
    else
      byte &= (mmc3.bankSelect & 7) >= 6 ? 0x0F : 0x3F;
  }
  switch (page & 0xE) {
    case 0x8:
      if (!odd) {
        mmc3.bankSelect = byte;
        if ((byte & 0x20) && variant == Variant::mmc3) mmc3.mmc6 = true;
        applyPrg();
        applyChr();
        if (mmc3.mmc6) applyWorkRam();
      } else {
        mmc3.banks[mmc3.bankSelect & 7] = byte;
        if ((mmc3.bankSelect & 7) >= 6)
          applyPrg();
        else
          applyChr();
      }
      break;
    case 0xA:
      if (!odd) {
        mmc3.mirroring = byte & 1;
        applyMirroring();
      } else {
        mmc3.workRamControl = byte & 0xF0;
        applyWorkRam();
      }
      break;
    case 0xC:
      if (!odd) {
        mmc3.irqLatch = byte;
      } else {
        mmc3.irqCounter = 0;
        mmc3.irqReload = true;
      }
      break;
    case 0xE:
      if (!odd) {
        mmc3.irqEnabled = false;
        mmc3.irqPending = false;
      } else {
        mmc3.irqEnabled = true;
      }
      break;
  }
}

void writeWorkRam(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (workRamWritable()) board::writeWorkRam(page, offset, value);
}

void clockCounter() {
  if (mmc3.irqCounter == 0 || mmc3.irqReload) {
    mmc3.irqCounter = mmc3.irqLatch;
    mmc3.irqReload = false;
  } else {
    --mmc3.irqCounter;
  }
  if (mmc3.irqCounter == 0 && mmc3.irqEnabled && !mmc3.irqPending) {
    mmc3.irqPending = true;
    host::raiseIrq();
  }
}

uintptr_t scanlineHook(uintptr_t line, uintptr_t mask) {
  if (variant == Variant::namco108) return 0;
  const bool clockingLine = line <= 240 && line != lastLine;
  lastLine = line;
  if (clockingLine && (mask & 0x18)) clockCounter();
  return 0;
}

void reset(Variant board, uintptr_t powerOn) {
  variant = board;
  if (powerOn) mmc3 = Mmc3{};
  lastLine = noLine;
  board::setWriteHandlers(6, 7, writeWorkRam);
  board::setWriteHandlers(8, 15, write);
  applyAll();
}

void resetMmc3(uintptr_t*, uintptr_t powerOn) { reset(Variant::mmc3, powerOn); }
void resetTxsrom(uintptr_t*, uintptr_t powerOn) { reset(Variant::txsrom, powerOn); }
void resetTqrom(uintptr_t*, uintptr_t powerOn) { reset(Variant::tqrom, powerOn); }
void resetNamco108(uintptr_t*, uintptr_t powerOn) { reset(Variant::namco108, powerOn); }

// State bytes: 0-7 R0-R7, 8 bank select, 9 mirroring, 10 work RAM control,
// 11 IRQ latch, 12 IRQ counter, 13 bit 0 reload, bit 1 enabled, bit 2 pending,
// bit 3 the board showed itself an MMC6.
void saveState(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  std::memcpy(bytes, mmc3.banks, 8);
  bytes[8] = mmc3.bankSelect;
  bytes[9] = mmc3.mirroring;
  bytes[10] = mmc3.workRamControl;
  bytes[11] = mmc3.irqLatch;
  bytes[12] = mmc3.irqCounter;
  bytes[13] = static_cast<uint8_t>(mmc3.irqReload | mmc3.irqEnabled << 1 | mmc3.irqPending << 2 |
                                   mmc3.mmc6 << 3);
}

void loadState(uint8_t* bytes) {
  std::memcpy(mmc3.banks, bytes, 8);
  mmc3.bankSelect = bytes[8];
  mmc3.mirroring = bytes[9] & 1;
  mmc3.workRamControl = bytes[10] & 0xF0;
  mmc3.irqLatch = bytes[11];
  mmc3.irqCounter = bytes[12];
  mmc3.irqReload = bytes[13] & 1;
  mmc3.irqEnabled = bytes[13] & 2;
  mmc3.irqPending = bytes[13] & 4;
  mmc3.mmc6 = (bytes[13] & 8) && variant == Variant::mmc3;
  applyAll();
}

}  // namespace

extern const MapperDefinition mmc3Board{4,       resetMmc3, nullptr,  scanlineHook,
                                        nullptr, saveState, loadState};
extern const MapperDefinition txsromBoard{118,     resetTxsrom, nullptr,  scanlineHook,
                                          nullptr, saveState,   loadState};
extern const MapperDefinition tqromBoard{119,     resetTqrom, nullptr,  scanlineHook,
                                         nullptr, saveState,  loadState};
extern const MapperDefinition namco108Board{206,     resetNamco108, nullptr,  nullptr,
                                            nullptr, saveState,     loadState};
