// 1 MMC1 (SxROM). One serial port at $8000-$FFFF. A write with bit 7 set
// empties the shift register and sets PRG mode 3; any other write shifts its
// bit 0 in, and the fifth one stores the five bits in the register that
// address bits 13-14 of that fifth write select:
//   $8000 control  bits 0-1 mirroring: one-screen low, one-screen high, vertical, horizontal
//                  bits 2-3 PRG mode: 0/1 32 KB at $8000, 2 first bank fixed at $8000 and
//                           16 KB switchable at $C000, 3 16 KB switchable at $8000 and the
//                           last bank fixed at $C000
//                  bit 4    CHR mode: 0 one 8 KB bank, 1 two 4 KB banks
//   $A000 CHR bank 0 (4 KB units; in 8 KB mode bit 0 is ignored). On 512 KB
//         boards (SUROM, SXROM) its bit 4 selects the 256 KB half of the PRG ROM.
//   $C000 CHR bank 1 (4 KB mode only)
//   $E000 PRG bank: bits 0-3 16 KB bank, bit 4 set disables the work RAM at $6000
// SNROM (8 KB of CHR RAM, at most 256 KB of PRG) also disables the work RAM
// while bit 4 of CHR bank 0 is set; SOROM and SXROM (16 or 32 KB of work RAM
// by an NES 2.0 header) take its 8 KB bank from CHR bank 0, bit 3 or bits 2-3.
// SEROM, SHROM and SH1ROM (NES 2.0 submapper 5) leave the MMC1's PRG lines
// unconnected: their 32 KB show as they are whatever the PRG registers say.
// The MMC1A (155) keeps its work RAM enabled whatever $E000 says. The
// NES-EVENT (105) board of the 1990 championships has its own PRG layout and
// a timer that requests the IRQ when the contest's time is up.
//
// Consecutive writes: the chip ignores a write on the CPU cycle right after
// another. Games meet this through a read-modify-write instruction on the port
// (INC $FFFF over a ROM byte of $FF is the usual way to reset it): the CPU
// writes the byte it read back, then the modified byte, and only the first
// counts. The plug-in sees no cycles, so it recognises that pair instead: a
// reset write (bit 7 set) whose value is the ROM byte under its own address,
// followed by a write to the same address of a value without bit 7 that one of
// INC, DEC, ASL, LSR, ROL or ROR makes from it. Only that second write is
// dropped. Read-modify-writes that shift data bits in are not recognised
// (games do not send data that way); a plain reset followed by a data write
// is mistaken for the pair only where the ROM byte under the port address
// equals the reset value and the data value happens to be one of those results.
#include <cstring>

#include "apu/chips/sound_chip.h"
#include "mappers/board.h"
#include "mappers/mapper_registry.h"

namespace {

struct Mmc1Wiring {
  bool ramAlwaysEnabled;
  bool event;  // NES-EVENT (105)
  bool prgUnconnected = false;
};
constexpr Mmc1Wiring mmc1b{false, false};
constexpr Mmc1Wiring mmc1a{true, false};
constexpr Mmc1Wiring nesEvent{false, true};
constexpr Mmc1Wiring serom{false, false, true};
const Mmc1Wiring* wiring = &mmc1b;

struct Mmc1 {
  uint8_t control = 0x0C;
  uint8_t chr0 = 0;
  uint8_t chr1 = 0;
  uint8_t prg = 0;
  uint8_t shift = 0;
  uint8_t shiftCount = 0;
  // The last write when it looked like the write-back of a read-modify-write reset.
  bool writeBackSeen = false;
  uint16_t writeBackAddress = 0;
  uint8_t writeBackValue = 0;
  // NES-EVENT: how far the unlocking went (bit 4 of CHR bank 0 set, then
  // cleared), and the timer.
  uint8_t eventUnlock = 0;
  uint32_t eventTimer = 0;
  bool eventIrq = false;
} mmc1;

// The NES-EVENT's timer runs out after 2^29 cycles (its switches all off:
// about five minutes).
constexpr uint32_t eventTimeUp = 0x20000000;

bool isReadModifyWriteResult(uint8_t before, uint8_t after) {
  const uint8_t results[] = {
      static_cast<uint8_t>(before + 1),        static_cast<uint8_t>(before - 1),
      static_cast<uint8_t>(before << 1),       static_cast<uint8_t>(before >> 1),
      static_cast<uint8_t>((before << 1) | 1), static_cast<uint8_t>((before >> 1) | 0x80)};
  for (uint8_t result : results)
    if (result == after) return true;
  return false;
}

bool snrom() { return board::chrIsRam() && board::prg16kCount() <= 16; }

bool workRamEnabled() {
  if (wiring->ramAlwaysEnabled) return true;
  if (mmc1.prg & 0x10) return false;
  return !(snrom() && (mmc1.chr0 & 0x10));
}

uintptr_t workRamKb() {
  const ImageFacts& facts = host::facts();
  return facts.nes2 ? (facts.prgRamBytes + facts.prgNvramBytes) / 1024 : 8;
}

uintptr_t workRamBank() {
  if (workRamKb() >= 32) return (mmc1.chr0 >> 2) & 3;
  if (workRamKb() >= 16) return (mmc1.chr0 >> 3) & 1;
  return 0;
}

void applyMmc1Prg(uintptr_t outer, uint8_t bankBits) {
  const uintptr_t bank = mmc1.prg & bankBits;
  switch ((mmc1.control >> 2) & 3) {
    case 0:
    case 1:
      host::mapPrg16k(8, outer | (bank & 0x0E));
      host::mapPrg16k(12, outer | (bank & 0x0E) | 1);
      break;
    case 2:
      host::mapPrg16k(8, outer);
      host::mapPrg16k(12, outer | bank);
      break;
    case 3:
      host::mapPrg16k(8, outer | bank);
      host::mapPrg16k(12, outer | 0x0F);
      break;
  }
}

// NES-EVENT: the first 128 KB in 32 KB banks (bits 1-2 of CHR bank 0) until
// bit 3 of it turns to the second 128 KB, switched as the MMC1 switches
// (banks 8-15); locked to the first bank until unlocked. CHR RAM only.
void applyEventPrg() {
  const bool unlocked = mmc1.eventUnlock == 2;
  if (unlocked && (mmc1.chr0 & 0x08)) {
    applyMmc1Prg(8, 0x07);  // the second chip's eight banks
  } else {
    host::mapPrg32k(8, unlocked ? (mmc1.chr0 >> 1) & 3 : 0);
  }
}

void apply() {
  // 16 KB bank numbers; the host wraps them through the image's size.
  if (wiring->event) {
    applyEventPrg();
  } else if (wiring->prgUnconnected) {
    host::mapPrg32k(8, 0);
  } else {
    applyMmc1Prg(board::prg16kCount() > 16 ? (mmc1.chr0 & 0x10) : 0, 0x0F);
  }
  if (wiring->event) {
    board::mapChr8k(0);
  } else if (mmc1.control & 0x10) {
    board::mapChr4k(0, mmc1.chr0);
    board::mapChr4k(4, mmc1.chr1);
  } else {
    board::mapChr4k(0, mmc1.chr0 & 0x1E);
    board::mapChr4k(4, (mmc1.chr0 & 0x1E) | 1);
  }

  board::mirrorByMode(mmc1.control);

  // Disabled work RAM reads as open bus and keeps what it holds.
  if (!workRamEnabled()) {
    host::unmapCpuPage(6);
    host::unmapCpuPage(7);
  } else {
    host::mapWram8k(6, workRamBank());
  }
}

// NES-EVENT: bit 4 of CHR bank 0 set, then cleared, unlocks the banks; while
// it is set the timer stands at 0, without a request.
void eventChrWritten() {
  const bool held = mmc1.chr0 & 0x10;
  if (mmc1.eventUnlock == 0 && held) mmc1.eventUnlock = 1;
  if (mmc1.eventUnlock == 1 && !held) mmc1.eventUnlock = 2;
  if (held) {
    mmc1.eventTimer = 0;
    mmc1.eventIrq = false;
    host::setIrqLine(false);
  }
}

uint32_t eventClock(uint32_t cycles) {
  if (mmc1.chr0 & 0x10) return chipIdle;
  mmc1.eventTimer = mmc1.eventTimer + cycles > eventTimeUp ? eventTimeUp : mmc1.eventTimer + cycles;
  if (mmc1.eventTimer == eventTimeUp && !mmc1.eventIrq) {
    mmc1.eventIrq = true;
    host::setIrqLine(true);
  }
  return mmc1.eventIrq ? chipIdle : eventTimeUp - mmc1.eventTimer;
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = board::address(page, offset);
  const uint8_t byte = static_cast<uint8_t>(value);
  if (mmc1.writeBackSeen && address == mmc1.writeBackAddress && !(byte & 0x80) &&
      isReadModifyWriteResult(mmc1.writeBackValue, byte)) {
    mmc1.writeBackSeen = false;
    return;
  }
  // Without PRG ROM the host shows a 2 KB scratch page, not a 4 KB slot.
  mmc1.writeBackSeen =
      (byte & 0x80) && host::prgSize() != 0 && byte == host::getCpuPage(page)[offset & 0xFFF];
  mmc1.writeBackAddress = address;
  mmc1.writeBackValue = byte;

  if (byte & 0x80) {
    mmc1.shift = 0;
    mmc1.shiftCount = 0;
    mmc1.control |= 0x0C;
    apply();
    return;
  }
  mmc1.shift |= static_cast<uint8_t>((byte & 1) << mmc1.shiftCount);
  if (++mmc1.shiftCount < 5) return;
  switch ((address >> 13) & 3) {
    case 0:
      mmc1.control = mmc1.shift;
      break;
    case 1:
      mmc1.chr0 = mmc1.shift;
      if (wiring->event) eventChrWritten();
      break;
    case 2:
      mmc1.chr1 = mmc1.shift;
      break;
    case 3:
      mmc1.prg = mmc1.shift;
      break;
  }
  mmc1.shift = 0;
  mmc1.shiftCount = 0;
  apply();
}

// The console's reset button does not reach the cartridge: a soft reset keeps
// the registers and only maps them again.
template <const Mmc1Wiring& board>
void reset(uintptr_t*, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) mmc1 = Mmc1{};
  board::setWriteHandlers(8, 15, write);
  apply();
}

// State bytes: 0 control, 1 CHR bank 0, 2 CHR bank 1, 3 PRG bank, 4 shift
// register, 5 bits shifted in, 6 write-back seen, 7-8 its address, 9 its value,
// NES-EVENT: 10 the unlocking, 11-14 the timer, 15 its request.
void saveState(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = mmc1.control;
  bytes[1] = mmc1.chr0;
  bytes[2] = mmc1.chr1;
  bytes[3] = mmc1.prg;
  bytes[4] = mmc1.shift;
  bytes[5] = mmc1.shiftCount;
  bytes[6] = mmc1.writeBackSeen;
  bytes[7] = static_cast<uint8_t>(mmc1.writeBackAddress);
  bytes[8] = static_cast<uint8_t>(mmc1.writeBackAddress >> 8);
  bytes[9] = mmc1.writeBackValue;
  bytes[10] = mmc1.eventUnlock;
  for (int i = 0; i < 4; ++i) bytes[11 + i] = static_cast<uint8_t>(mmc1.eventTimer >> (8 * i));
  bytes[15] = mmc1.eventIrq;
}

void loadState(uint8_t* bytes) {
  mmc1.control = bytes[0] & 0x1F;
  mmc1.chr0 = bytes[1] & 0x1F;
  mmc1.chr1 = bytes[2] & 0x1F;
  mmc1.prg = bytes[3] & 0x1F;
  mmc1.shift = bytes[4] & 0x1F;
  mmc1.shiftCount = bytes[5] % 5;
  mmc1.writeBackSeen = bytes[6] != 0;
  mmc1.writeBackAddress = static_cast<uint16_t>(bytes[7] | bytes[8] << 8);
  mmc1.writeBackValue = bytes[9];
  mmc1.eventUnlock = bytes[10] <= 2 ? bytes[10] : 2;
  mmc1.eventTimer = 0;
  for (int i = 0; i < 4; ++i) mmc1.eventTimer |= uint32_t{bytes[11 + i]} << (8 * i);
  mmc1.eventIrq = bytes[15] & 1;
  if (wiring->event) host::setIrqLine(mmc1.eventIrq);
  apply();
}

const BoardExtension eventExtension{.version = BOARD_EXTENSION_VERSION, .cpuClock = eventClock};

}  // namespace

extern const MapperDefinition mmc1Board{1,       reset<mmc1b>, nullptr,  nullptr,
                                        nullptr, saveState,    loadState};
extern const MapperDefinition seromBoard{1,       reset<serom>, nullptr,  nullptr,
                                         nullptr, saveState,    loadState};
extern const MapperDefinition mmc1aBoard{155,     reset<mmc1a>, nullptr,  nullptr,
                                         nullptr, saveState,    loadState};
extern const MapperDefinition nesEventBoard{105,     reset<nesEvent>, nullptr,   nullptr,
                                            nullptr, saveState,       loadState, &eventExtension};
