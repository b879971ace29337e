// 4 MMC3 (TxROM) and its relatives:
//   118 TxSROM: the name tables follow bit 7 of the CHR banks of the pattern
//       pages $0000-$0FFF (page q's bank for name table q); $A000 does nothing
//   119 TQROM: CHR banks with bit 6 set show the board's 8 KB CHR RAM instead
//       of CHR ROM (bank AND 7)
//   206 Namco 108 (DxROM, the MMC3's forerunner): only the bank select and
//       data registers, at $8000-$9FFF, without PRG mode or CHR inversion;
//       6-bit CHR and 4-bit PRG banks, mirroring as the header says, no work
//       RAM, no IRQ
//   37  PAL-ZZ (Super Mario Bros. + Tetris + Nintendo World Cup) and 47 NES-QJ
//       (Super Spike V'Ball + Nintendo World Cup): no work RAM; a write to
//       $6000-$7FFF while $A001 enables and does not protect it sets a block
//       register that picks where in the ROMs the MMC3's banks run. 47: bit 0
//       the 128 KB of PRG and of CHR. 37: bits 0-2 Q; Q 0-2 the first 64 KB of
//       PRG, 3 the second, 4-7 the second 128 KB; bit 2 the 128 KB of CHR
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
// The relatives are wirings of the one board: what each leaves out (PRG mode,
// CHR inversion, mirroring control, work RAM, the counter), how wide its bank
// registers are and what its CHR banks and name tables do beyond the MMC3's.
// Only the bank that a write changed is mapped again.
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
// In the exact timing model the board hears every address on the PPU's bus
// and is clocked as the chip is, by A12 rising after it stayed low for more
// than three CPU cycles (the chip counts falling edges of M2), a filter that
// keeps the quick A12 changes of the fetches from counting; the line hooks
// then do not clock it.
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
#include "mappers/line_counter.h"
#include "mappers/mapper_registry.h"

namespace {

struct Mmc3Wiring {
  bool prgMode = true;           // bank select bit 6
  bool chrInversion = true;      // bank select bit 7
  bool mirroringControl = true;  // $A000 (else the header's, or the CHR banks')
  bool workRam = true;           // $6000-$7FFF and $A001
  bool counter = true;
  bool mmc6 = true;            // the MMC6 shows itself by bank select bit 5
  uint8_t lastRegister = 15;   // writes reach the registers up to page $N000
  uint8_t selectMask = 0xFF;   // bits of the bank select kept
  uint8_t chrBankMask = 0xFF;  // R0-R5
  uint8_t prgBankMask = 0xFF;  // R6, R7
  // CHR banks whose bits chrRamMask equal chrRamMatch show the board's 8 KB
  // of CHR RAM (bank AND 7) instead of CHR ROM; a mask of 0: never.
  uint8_t chrRamMask = 0;
  uint8_t chrRamMatch = 0;
  bool nameTablesFromChr = false;  // TxSROM: name table q from bit 7 of page q's bank
  // Namco 118 relatives: the pattern pages of R0/R1 and of R2-R5 take their
  // banks from separate halves of a 128 KB CHR ROM.
  uint8_t lowChrMask = 0xFF;
  uint8_t highChrOr = 0;
  bool chr2kFromR2R5 = false;       // 76: R2-R5 four 2 KB banks
  bool nameTablesFromBit5 = false;  // 95: R0's bit 5 for $2000/$2400, R1's for the rest
  bool oneScreenFromBit6 = false;   // 154: bit 6 of every register write
  bool addressIsData = false;       // 250: A10 selects, the address's low byte is the value
  // Multicarts: the block register at $6000-$7FFF makes the ROM banks of the
  // MMC3's 8 KB PRG and 1 KB CHR bank numbers.
  unsigned (*prgInBlock)(unsigned bank, uint8_t block) = nullptr;
  unsigned (*chrInBlock)(unsigned bank, uint8_t block) = nullptr;
};

constexpr Mmc3Wiring mmc3Wiring{};
constexpr Mmc3Wiring txsromWiring{
    .mirroringControl = false, .mmc6 = false, .nameTablesFromChr = true};
constexpr Mmc3Wiring tqromWiring{.mmc6 = false, .chrRamMask = 0x40, .chrRamMatch = 0x40};
constexpr Mmc3Wiring namco108Wiring{.prgMode = false,
                                    .chrInversion = false,
                                    .mirroringControl = false,
                                    .workRam = false,
                                    .counter = false,
                                    .mmc6 = false,
                                    .lastRegister = 9,
                                    .selectMask = 0x07,
                                    .chrBankMask = 0x3F,
                                    .prgBankMask = 0x0F};

constexpr Mmc3Wiring namco108Base = namco108Wiring;
constexpr Mmc3Wiring namco118Wiring = [] {
  Mmc3Wiring w = namco108Base;
  w.lowChrMask = 0x3F;
  w.highChrOr = 0x40;
  return w;
}();
constexpr Mmc3Wiring namco129Wiring = [] {
  Mmc3Wiring w = namco118Wiring;
  w.oneScreenFromBit6 = true;
  return w;
}();
constexpr Mmc3Wiring namco3425Wiring = [] {
  Mmc3Wiring w = namco108Base;
  w.nameTablesFromBit5 = true;
  return w;
}();
constexpr Mmc3Wiring namco3446Wiring = [] {
  Mmc3Wiring w = namco108Base;
  w.chr2kFromR2R5 = true;
  return w;
}();
// MMC3 clones whose CHR banks of one range show the board's CHR RAM.
constexpr Mmc3Wiring chrRamWiring(uint8_t mask, uint8_t match) {
  Mmc3Wiring w{};
  w.mmc6 = false;
  w.chrRamMask = mask;
  w.chrRamMatch = match;
  return w;
}
constexpr Mmc3Wiring wiring74 = chrRamWiring(0xFE, 0x08);
constexpr Mmc3Wiring wiring191 = chrRamWiring(0x80, 0x80);
constexpr Mmc3Wiring wiring192 = chrRamWiring(0xFC, 0x08);
constexpr Mmc3Wiring wiring194 = chrRamWiring(0xFE, 0x00);
constexpr Mmc3Wiring wiring195 = chrRamWiring(0xFC, 0x00);
constexpr Mmc3Wiring nitraWiring = [] {
  Mmc3Wiring w{};
  w.mmc6 = false;
  w.addressIsData = true;
  return w;
}();

constexpr Mmc3Wiring blockWiring(unsigned (*prg)(unsigned, uint8_t),
                                 unsigned (*chr)(unsigned, uint8_t)) {
  Mmc3Wiring w{};
  w.workRam = false;
  w.mmc6 = false;
  w.prgInBlock = prg;
  w.chrInBlock = chr;
  return w;
}
constexpr Mmc3Wiring nesQjWiring =
    blockWiring([](unsigned bank, uint8_t block) { return (bank & 0x0F) | (block & 1u) << 4; },
                [](unsigned bank, uint8_t block) { return (bank & 0x7F) | (block & 1u) << 7; });
constexpr Mmc3Wiring palZzWiring = blockWiring(
    [](unsigned bank, uint8_t block) {
      if (block & 4) return (bank & 0x0F) | 0x10;
      return (bank & 0x07) | ((block & 3) == 3 ? 0x08u : 0u);
    },
    [](unsigned bank, uint8_t block) { return (bank & 0x7F) | (block & 4u) << 5; });

const Mmc3Wiring* wiring = &mmc3Wiring;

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
  uint8_t block = 0;  // the multicarts' block register
} mmc3;

LineHookClock lineHooks;

// The A12 filter of the exact model.
struct A12Watch {
  bool high = false;
  uint64_t fellAt = 0;  // master-clock tick
} a12;
// A12 must stay low for longer than three CPU cycles: the nine dots between
// the last background fetch of a line and the first of the next, with the
// background at $1000, are not enough.
constexpr uint64_t a12LowCycles = 3;

bool hearsPpuBus() { return host::facts().exactTiming != 0; }

bool workRamEnabled() {
  if (!wiring->workRam) return false;
  if (mmc3.mmc6) return (mmc3.bankSelect & 0x20) && (mmc3.workRamControl & 0xA0);
  return (mmc3.workRamControl & 0x80) != 0;
}
bool workRamWritable() {
  if (mmc3.mmc6) return workRamEnabled() && (mmc3.workRamControl & 0x50);
  return workRamEnabled() && !(mmc3.workRamControl & 0x40);
}

bool prgSwapped() { return wiring->prgMode && (mmc3.bankSelect & 0x40); }
unsigned chrInverted() { return wiring->chrInversion && (mmc3.bankSelect & 0x80) ? 4 : 0; }

void mapPrgSlot(uintptr_t slot, unsigned bank) {
  host::mapPrg8k(slot, wiring->prgInBlock ? wiring->prgInBlock(bank, mmc3.block) : bank);
}

void applyPrg() {
  // The fixed banks are the last two of the ROM, or of the block.
  const unsigned secondLast = wiring->prgInBlock ? 0xFE : board::prg8kCount() - 2;
  const bool swapped = prgSwapped();
  mapPrgSlot(8, swapped ? secondLast : mmc3.banks[6]);
  mapPrgSlot(10, mmc3.banks[7]);
  mapPrgSlot(12, swapped ? mmc3.banks[6] : secondLast);
  mapPrgSlot(14, secondLast + 1);
}

// The 1 KB CHR bank of pattern page `page`, and the register that sets it.
unsigned chrRegisterOf(unsigned page) {
  const unsigned unswapped = page ^ chrInverted();
  return unswapped < 4 ? unswapped >> 1 : unswapped - 2;
}
uint8_t chrBankOf(unsigned page) {
  if (wiring->chr2kFromR2R5) return static_cast<uint8_t>(mmc3.banks[2 + page / 2] * 2 + (page & 1));
  const unsigned unswapped = page ^ chrInverted();
  const uint8_t bank = mmc3.banks[chrRegisterOf(page)];
  if (unswapped >= 4) return bank | wiring->highChrOr;
  return ((unswapped & 1) ? bank | 1 : bank & 0xFE) & wiring->lowChrMask;
}

void mapChrPage(unsigned page) {
  const uint8_t bank = chrBankOf(page);
  if (wiring->chrRamMask && (bank & wiring->chrRamMask) == wiring->chrRamMatch)
    host::mapChrRam1k(page, bank & 0x07);
  else
    board::mapChr1k(page, wiring->chrInBlock ? wiring->chrInBlock(bank, mmc3.block) : bank);
}

void applyNameTablesFromChr() {
  host::setNameTables(chrBankOf(0) >> 7, chrBankOf(1) >> 7, chrBankOf(2) >> 7, chrBankOf(3) >> 7);
}

void applyNameTablesFromBit5() {
  const unsigned a = (mmc3.banks[0] >> 5) & 1, b = (mmc3.banks[1] >> 5) & 1;
  host::setNameTables(a, a, b, b);
}

void applyChrNameTables() {
  if (wiring->nameTablesFromChr) applyNameTablesFromChr();
  if (wiring->nameTablesFromBit5) applyNameTablesFromBit5();
}

void applyChr() {
  for (unsigned page = 0; page < 8; ++page) mapChrPage(page);
  applyChrNameTables();
}

// Only the pages of one CHR register: R0, R1 two pages each, R2-R5 one.
void applyChrRegister(unsigned r) {
  if (wiring->chr2kFromR2R5) {
    applyChr();
    return;
  }
  for (unsigned page = 0; page < 8; ++page)
    if (chrRegisterOf(page) == r) mapChrPage(page);
  applyChrNameTables();
}

void applyPrgRegister(unsigned r) {
  if (r == 7) {
    mapPrgSlot(10, mmc3.banks[7]);
    return;
  }
  mapPrgSlot(prgSwapped() ? 12 : 8, mmc3.banks[6]);
}

void applyMirroring() {
  if (wiring->nameTablesFromChr || wiring->nameTablesFromBit5) return;  // set with the CHR banks
  if (wiring->oneScreenFromBit6) {
    board::mirrorByMode(mmc3.mirroring & 1);
    return;
  }
  if (!wiring->mirroringControl)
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

void writeBankSelect(uint8_t value) {
  const uint8_t changed = mmc3.bankSelect ^ value;
  mmc3.bankSelect = value;
  if ((value & 0x20) && wiring->mmc6) mmc3.mmc6 = true;
  if (changed & 0x40) applyPrg();
  if (changed & 0x80) applyChr();
  if (mmc3.mmc6) applyWorkRam();
}

void writeBankData(uint8_t value) {
  const unsigned r = mmc3.bankSelect & 7;
  mmc3.banks[r] = value & (r >= 6 ? wiring->prgBankMask : wiring->chrBankMask);
  if (r >= 6)
    applyPrgRegister(r);
  else
    applyChrRegister(r);
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (wiring->addressIsData) {
    value = offset & 0xFF;
    offset = (offset >> 10) & 1;
  }
  if (wiring->oneScreenFromBit6) {
    mmc3.mirroring = (value >> 6) & 1;
    applyMirroring();
  }
  if (page > wiring->lastRegister) return;
  const uint8_t byte = static_cast<uint8_t>(value);
  const bool odd = offset & 1;
  switch (page & 0xE) {
    case 0x8:
      if (!odd)
        writeBankSelect(byte & wiring->selectMask);
      else
        writeBankData(byte);
      break;
    case 0xA:
      if (!odd) {
        mmc3.mirroring = byte & 1;
        applyMirroring();
      } else if (wiring->workRam || wiring->prgInBlock) {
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
        host::setIrqLine(false);
      } else {
        mmc3.irqEnabled = true;
      }
      break;
  }
}

void writeWorkRam(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (!wiring->prgInBlock) {
    if (workRamWritable()) board::writeWorkRam(page, offset, value);
  } else if ((mmc3.workRamControl & 0xC0) == 0x80) {
    mmc3.block = static_cast<uint8_t>(value);
    applyPrg();
    applyChr();
  }
}

void clockCounter() {
  const bool zero = clockLineCounter(mmc3.irqCounter, mmc3.irqLatch, mmc3.irqReload);
  if (zero && mmc3.irqEnabled && !mmc3.irqPending) {
    mmc3.irqPending = true;
    host::setIrqLine(true);
  }
}

uintptr_t scanlineHook(uintptr_t line, uintptr_t mask) {
  if (!wiring->counter || hearsPpuBus()) return 0;
  if (lineHooks.clocks(line, mask)) clockCounter();
  return 0;
}

void ppuAddress(uint16_t address) {
  const bool high = address & 0x1000;
  if (high == a12.high) return;
  a12.high = high;
  const uint64_t tick = host::ppuTick();
  if (!high) {
    a12.fellAt = tick;
    return;
  }
  const uint64_t cycle = host::facts().ticksPerCpuCycle;
  if (wiring->counter && cycle && tick - a12.fellAt > a12LowCycles * cycle) clockCounter();
}

void reset(const Mmc3Wiring& board, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) {
    mmc3 = Mmc3{};
    a12 = A12Watch{};
  }
  lineHooks = LineHookClock{};
  board::setWriteHandlers(6, 7, writeWorkRam);
  board::setWriteHandlers(8, 15, write);
  applyAll();
}

template <const Mmc3Wiring& board>
void resetAs(uintptr_t*, uintptr_t powerOn) {
  reset(board, powerOn);
}

// State bytes: 0-7 R0-R7, 8 bank select, 9 mirroring, 10 work RAM control,
// 11 IRQ latch, 12 IRQ counter, 13 bit 0 reload, bit 1 enabled, bit 2 pending,
// bit 3 the board showed itself an MMC6, bit 4 A12 high; 14-21 the tick A12
// fell at; 22 the block register.
void saveState(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  std::memcpy(bytes, mmc3.banks, 8);
  bytes[8] = mmc3.bankSelect;
  bytes[9] = mmc3.mirroring;
  bytes[10] = mmc3.workRamControl;
  bytes[11] = mmc3.irqLatch;
  bytes[12] = mmc3.irqCounter;
  bytes[13] = static_cast<uint8_t>(mmc3.irqReload | mmc3.irqEnabled << 1 | mmc3.irqPending << 2 |
                                   mmc3.mmc6 << 3 | a12.high << 4);
  for (int i = 0; i < 8; ++i) bytes[14 + i] = static_cast<uint8_t>(a12.fellAt >> (8 * i));
  bytes[22] = mmc3.block;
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
  mmc3.mmc6 = (bytes[13] & 8) && wiring->mmc6;
  a12.high = bytes[13] & 0x10;
  a12.fellAt = 0;
  for (int i = 0; i < 8; ++i) a12.fellAt |= uint64_t{bytes[14 + i]} << (8 * i);
  mmc3.block = bytes[22];
  // A request saved as pending was delivered before the save.
  if (hearsPpuBus()) host::setIrqLine(mmc3.irqPending);
  applyAll();
}

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION, .ppuAddress = ppuAddress};

constexpr MapperDefinition definitionFor(int number, MapperReset reset, bool counter) {
  return {number,  reset,     nullptr,   counter ? scanlineHook : nullptr,
          nullptr, saveState, loadState, &extension};
}

}  // namespace

extern const MapperDefinition mmc3Board = definitionFor(4, resetAs<mmc3Wiring>, true);
extern const MapperDefinition txsromBoard = definitionFor(118, resetAs<txsromWiring>, true);
extern const MapperDefinition tqromBoard = definitionFor(119, resetAs<tqromWiring>, true);
extern const MapperDefinition namco108Board = definitionFor(206, resetAs<namco108Wiring>, false);
extern const MapperDefinition namco3446Board = definitionFor(76, resetAs<namco3446Wiring>, false);
extern const MapperDefinition namco118Board = definitionFor(88, resetAs<namco118Wiring>, false);
extern const MapperDefinition namco3425Board = definitionFor(95, resetAs<namco3425Wiring>, false);
extern const MapperDefinition namco129Board = definitionFor(154, resetAs<namco129Wiring>, false);
extern const MapperDefinition mmc3Clone74Board = definitionFor(74, resetAs<wiring74>, true);
extern const MapperDefinition mmc3Clone191Board = definitionFor(191, resetAs<wiring191>, true);
extern const MapperDefinition mmc3Clone192Board = definitionFor(192, resetAs<wiring192>, true);
extern const MapperDefinition mmc3Clone194Board = definitionFor(194, resetAs<wiring194>, true);
extern const MapperDefinition mmc3Clone195Board = definitionFor(195, resetAs<wiring195>, true);
extern const MapperDefinition nitraBoard = definitionFor(250, resetAs<nitraWiring>, true);
extern const MapperDefinition palZzBoard = definitionFor(37, resetAs<palZzWiring>, true);
extern const MapperDefinition nesQjBoard = definitionFor(47, resetAs<nesQjWiring>, true);
