/*
 * Plays a music file as if it were a cartridge: reset maps the program banks, installs register
 * handlers and places a small player program where the reset vector leads to it. From then on
 * runBoard drives everything by CPU cycles, advancing the sound chips in use and a countdown that
 * sets a flag, which the player reads and clears through its timer register. Chip output goes
 * through one sink per chip, which passes levels to the mixer and keeps peaks for meters. All of
 * it shares one Board object, whose start pointer must be set by useMusicBoard before a reset.
 */
#include "nsf/music_board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "apu/apu.h"
#include "apu/chips/fds_sound.h"
#include "apu/chips/mmc5_sound.h"
#include "apu/chips/namco163_sound.h"
#include "apu/chips/sunsoft5b_sound.h"
#include "apu/chips/vrc6_sound.h"
#include "apu/chips/vrc7_sound.h"
#include "apu/expansion_sound.h"
#include "cart/board_clock.h"
#include "cart/host_table.h"
#include "cart/image.h"
#include "cart/mapper_plugin.h"
#include "cart/plugin_extension.h"
#include "cart/read_substitution.h"
#include "core/bus.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "mappers/board_state.h"
#include "nsf/music_driver.h"

namespace {

constexpr uint32_t bankBytes = 4096;
constexpr size_t windowBytes = 2048;
// Bank register k is $5FF6 + k: two for an FDS file's $6000-$7FFF, then $8000-$FFFF.
constexpr int bankRegisters = 10;
constexpr uint16_t firstBankRegister = 0x5FF6;
constexpr uint16_t exRamStart = 0x5C00;
// Equal to firstBankRegister, so ExRAM stops where the bank registers begin and a write to $5FF6
// or above can never index past it.
constexpr uint16_t exRamEnd = 0x5FF6;
// The play timer counts in millionths of a cycle, so a period in microseconds
// times the clock is exact.
constexpr int64_t timerPerCycle = 1'000'000;

// All six chips exist whatever the file asks for; only those with their bit in Board::chips are
// run or reached by registers. The saved state describes all six too, so that part doesn't depend
// on the chip selection.
struct Chips {
  Vrc6Sound vrc6;
  Vrc7Sound vrc7;
  FdsSound fds;
  Mmc5Sound mmc5;
  Namco163Sound n163;
  Sunsoft5bSound sunsoft5b;
};

struct Board {
  // Borrowed, not copied: the song and file are read through it again at each reset and state
  // load, so the caller's object must stay alive while the board is in use.
  const MusicStart* start = nullptr;
  uintptr_t* host = nullptr;
  uint8_t chips = 0;
  bool fds = false;
  uint8_t banks[bankRegisters] = {};
  Chips sound;
  uint8_t n163Address = 0;
  uint8_t vrc7Select = 0;
  uint8_t sunsoft5bSelect = 0;
  uint8_t factors[2] = {};  // the MMC5's multiplier
  // What the CPU reads at $5800-$5FFF: the MMC5's ExRAM from $5C00, which
  // code may run from.
  uint8_t exRamWindow[windowBytes] = {};
  bool chipsChanged = false;
  int32_t peaks[6] = {};  // by MusicChip bit order
  // In millionths of a CPU cycle, as is playPeriod.
  int64_t playCountdown = 0;
  int64_t playPeriod = 0;
  bool playDue = false;
  // What the CPU reads at $4000-$47FF (the player at $4100), and the copy of
  // $F800-$FFFF whose reset vector leads there.
  uint8_t driverWindow[windowBytes] = {};
  uint8_t vectorWindow[windowBytes] = {};
};

Board board;

const MusicFile& music() { return *board.start->music; }
// The ExRAM sits inside the window at $5C00 & $7FF = $400, so the first 1 KB of the window stays
// open bus.
uint8_t* exRam() { return board.exRamWindow + (exRamStart & 0x7FF); }
constexpr size_t exRamBytes = exRamEnd - exRamStart;
bool has(uint8_t chip) { return board.chips & chip; }

// Casts a word of the host's table to the function type the caller names. Nothing checks that the
// type fits the entry, and the table is known only once reset has stored it.
template <typename Fn>
Fn host(int entry) {
  return reinterpret_cast<Fn>(board.host[entry]);
}

// ---- sound ----
template <SoundChannel chip>
void sink(uint32_t cycle, int32_t level) {
  board.chipsChanged = true;
  // The peaks array follows the order of the sound channels from firstSoundChip on, which has to
  // agree with the bit order used by musicChipLevels.
  int32_t& peak = board.peaks[static_cast<int>(chip) - firstSoundChip];
  peak = std::max(peak, std::abs(level));
  chipLevel(chip, boardSoundTime(cycle), level);
}

void runChips(uint32_t cycles) {
  Chips& s = board.sound;
  if (has(chipVrc6)) s.vrc6.run(cycles, sink<SoundChannel::vrc6>);
  if (has(chipVrc7)) s.vrc7.run(cycles, sink<SoundChannel::vrc7>);
  if (has(chipFds)) s.fds.run(cycles, sink<SoundChannel::fds>);
  if (has(chipMmc5)) s.mmc5.run(cycles, sink<SoundChannel::mmc5>);
  if (has(chipN163)) s.n163.run(cycles, sink<SoundChannel::n163>);
  if (has(chipSunsoft5b)) s.sunsoft5b.run(cycles, sink<SoundChannel::sunsoft5b>);
}

// The Namco 163 is mixed as the cartridges that have it most often are.
constexpr double n163Decibels = 12;

// A unit of 0 marks a chip the file doesn't use, so a previous file's setting can't linger.
void setChipUnits() {
  setChipUnit(SoundChannel::vrc6, has(chipVrc6) ? Vrc6Sound::unit : 0);
  setChipUnit(SoundChannel::vrc7, has(chipVrc7) ? Vrc7Sound::unit : 0);
  setChipUnit(SoundChannel::fds, has(chipFds) ? FdsSound::unit : 0);
  setChipUnit(SoundChannel::mmc5, has(chipMmc5) ? Mmc5Sound::unit : 0);
  setChipUnit(SoundChannel::n163, has(chipN163) ? Namco163Sound::unitFor(n163Decibels) : 0);
  setChipUnit(SoundChannel::sunsoft5b, has(chipSunsoft5b) ? Sunsoft5bSound::unit : 0);
}

// The voices take up the chips' levels of a loaded state.
void levelsToVoices() {
  const ChipLevels now = musicChipLevels();
  for (int i = 0; i < 6; ++i)
    chipLevel(static_cast<SoundChannel>(firstSoundChip + i), 0, now.levels[i]);
}

// ---- the play timer ----
uint32_t runBoard(uint32_t cycles) {
  // Chips run before the timer is charged for the same cycles; both must see the whole count.
  runChips(cycles);
  board.playCountdown -= int64_t{cycles} * timerPerCycle;
  if (board.playCountdown <= 0) {
    board.playDue = true;
    // A play routine that runs longer than the period misses the calls it overran.
    board.playCountdown = std::max(board.playCountdown + board.playPeriod, int64_t{1});
  }
  // The board never requests an interrupt: the player finds out that a call is due by polling the
  // timer register.
  return chipIdle;
}

void startPlayTimer() {
  const bool pal = tvSystem() == tvPal;
  const MusicFile& m = music();
  const uint16_t microseconds = pal ? m.palMicroseconds : m.ntscMicroseconds;
  // For example, 10,000 microseconds at a clock of 2,000,000 Hz gives 20,000,000,000 units, which
  // is 20,000 cycles at 1,000,000 units each. Widening to 64 bits first keeps the product from
  // overflowing.
  board.playPeriod = int64_t{microseconds} * cpuCyclesPerSecond(pal);
  board.playCountdown = board.playPeriod;
  board.playDue = false;
}

// ---- memory ----
uint8_t* workRamBank(int k) { return memoryAreas.workRam + k * bankBytes; }

// Bank numbers wrap at the program's size: with 32 KB there are 8 banks, so bank 9 gives bank 1.
// The minimum of 1 keeps an image smaller than a bank from dividing by zero.
const uint8_t* programBank(uint8_t bank) {
  const size_t banks = std::max<size_t>(imageInfo.prgBytes / bankBytes, 1);
  return imageInfo.prgRom + bank % banks * bankBytes;
}

// Register k takes bank `bank`: an FDS file's RAM is loaded with it, any
// other file's window shows it.
void switchBank(int k, uint8_t bank) {
  // Recorded in both cases, since the state saves the numbers and loadMusicBoard maps the windows
  // again from them.
  board.banks[k] = bank;
  if (board.fds) {
    if (memoryAreas.workRam && imageInfo.prgRom)
      std::memcpy(workRamBank(k), programBank(bank), bankBytes);
  } else if (k >= 2) {
    // Register 2 is the first one for ROM, and 6 + 2 = 8 is the 4 KB page at $8000.
    host<HostMapFn>(hostMapPrg4k)(static_cast<uintptr_t>(6 + k), bank);
  }
}

void mapMemory() {
  const MusicFile& m = music();
  if (board.fds) {
    for (uintptr_t slot = 6; slot < 16; ++slot) host<HostMapFn>(hostMapWram4k)(slot, slot - 6);
  } else {
    host<HostMapFn>(hostMapWram8k)(6, 0);
  }
  // A bank-switched FDS file has only eight starting values, so $6000 and $7000 take entries 6 and
  // 7, the same ones that $E000 and $F000 use. Without switching the banks run in order: from
  // $6000 for an FDS file, and from $8000 for others, where k = 2 gives bank 0.
  for (int k = 0; k < bankRegisters; ++k) {
    uint8_t bank;
    if (m.bankSwitched)
      bank = k < 2 ? m.banks[6 + k] : m.banks[k - 2];
    else
      bank = static_cast<uint8_t>(board.fds ? k : k - 2);
    if (board.fds || k >= 2) switchBank(k, bank);
  }
  host<HostMapFn>(hostMapChrRam8k)(0, 0);
  host<HostActionFn>(hostMirrorVertical)();
}

void writeDriverWindow() {
  const MusicFile& m = music();
  std::memset(board.driverWindow, 0x40, sizeof board.driverWindow);
  uint8_t page[256];
  // The file counts songs from 1 and the player gets them from 0. The last argument tells it
  // whether to call the play routine at all.
  writeDriver(page,
              DriverCall{m.initAddress, m.playAddress, static_cast<uint8_t>(board.start->song - 1),
                         static_cast<uint8_t>(tvSystem() == tvPal ? 1 : 0), !m.suppressPlay});
  // Window 8 is 8 * 2 KB = $4000, and the player's page goes in at the offset of its address
  // within it.
  std::memcpy(board.driverWindow + (driverAddress & 0x7FF), page, sizeof page);
  setCpuReadWindow(8, board.driverWindow);
}

// The reset vector leads to the player; the file's own NMI and IRQ vectors stay.
void pointResetVector() {
  constexpr size_t vector = 0xFFFC & 0x7FF;
  if (board.fds) {
    // Register 9 covers $F000-$FFFF. The FDS file's RAM is writable, so the vector is patched in
    // place, and this has to follow mapMemory, whose bank copy would overwrite it.
    uint8_t* ram = workRamBank(9) + (0xFFFC & 0xFFF);
    ram[0] = driverAddress & 0xFF;
    ram[1] = driverAddress >> 8;
    return;
  }
  // ROM can't be patched, so the 2 KB page at $F800 is copied and the copy shown instead. The copy
  // needs the banks mapped already.
  std::memcpy(board.vectorWindow, mappedReadPage(31), windowBytes);
  board.vectorWindow[vector] = driverAddress & 0xFF;
  board.vectorWindow[vector + 1] = driverAddress >> 8;
  setCpuReadWindow(31, board.vectorWindow);
}

// ---- registers ----
uint16_t addressOf(uintptr_t page, uintptr_t offset) {
  return static_cast<uint16_t>(page * 4096 + offset);
}

// Serves reads and writes alike. The reference is taken before the address moves, so the access
// lands on the old byte: address $FF reaches RAM $7F and then becomes $80, wrapping to RAM 0 with
// the auto-increment bit kept.
uint8_t& n163Data() {
  uint8_t& byte = board.sound.n163.ram()[board.n163Address & 0x7F];
  // Bit 7 of the address moves it on after each access.
  if (board.n163Address & 0x80) board.n163Address = 0x80 | ((board.n163Address + 1) & 0x7F);
  return byte;
}

uintptr_t readLow(uintptr_t page, uintptr_t offset) {
  const uint16_t address = addressOf(page, offset);
  if (has(chipFds))
    if (const int value = board.sound.fds.read(address); value >= 0) return value | 0x40;
  if (has(chipN163) && address == 0x4800) return n163Data();
  // Reading takes the request: bit 7 is set once for a due call, and the next read gives 0 until
  // the countdown runs out again.
  if (address == playTimerRegister) return std::exchange(board.playDue, false) ? 0x80 : 0x00;
  if (address < 0x4800) return board.driverWindow[address & 0x7FF];
  // Unanswered addresses return their high byte, as an open bus would.
  return address >> 8;
}

void writeLow(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = addressOf(page, offset);
  const auto byte = static_cast<uint8_t>(value);
  if (has(chipFds) && address >= 0x4040 && address <= 0x408A)
    board.sound.fds.write(address, byte, sink<SoundChannel::fds>);
  if (has(chipN163) && address == 0x4800) n163Data() = byte;
}

uintptr_t readPage5(uintptr_t page, uintptr_t offset) {
  const uint16_t address = addressOf(page, offset);
  if (has(chipMmc5)) {
    // The product of two bytes is at most 255 * 255 = 65,025, so the two registers hold it whole.
    const unsigned product = board.factors[0] * board.factors[1];
    if (address == 0x5015) return board.sound.mmc5.status();
    if (address == 0x5205) return product & 0xFF;
    if (address == 0x5206) return product >> 8;
    if (address >= exRamStart && address < exRamEnd) return exRam()[address - exRamStart];
  }
  return address >> 8;
}

void writePage5(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = addressOf(page, offset);
  const auto byte = static_cast<uint8_t>(value);
  // Bank registers are tested before the MMC5, so they work with any chip. The two for $6000-$7FFF
  // are ignored unless the file is an FDS file.
  if (address >= firstBankRegister) {
    const int k = address - firstBankRegister;
    if (board.fds || k >= 2) switchBank(k, byte);
  } else if (has(chipMmc5)) {
    if (address <= 0x5015) board.sound.mmc5.write(address, byte, sink<SoundChannel::mmc5>);
    if (address == 0x5205 || address == 0x5206) board.factors[address - 0x5205] = byte;
    if (address >= exRamStart) exRam()[address - exRamStart] = byte;
  }
}

void writeHigh(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = addressOf(page, offset);
  const auto byte = static_cast<uint8_t>(value);
  Chips& s = board.sound;
  // The handler takes the place of a plain store, so an FDS file's RAM has to be written here. The
  // chip checks below are independent, and one write may reach RAM and several chips.
  if (board.fds) machine.writePages[address >> 11][address & 0x7FF] = byte;
  if (has(chipVrc6)) {
    const uint16_t base = address & 0xF000;
    const unsigned index = address - base;
    // $9003 is accepted but $A003 and $B003 are not. The board has no use for the cartridge's
    // $B003 layout register.
    if ((base == 0x9000 && index <= 3) || ((base == 0xA000 || base == 0xB000) && index <= 2))
      s.vrc6.write(address, byte, sink<SoundChannel::vrc6>);
  }
  if (has(chipVrc7)) {
    if (address == 0x9010) board.vrc7Select = byte;
    if (address == 0x9030) s.vrc7.write(board.vrc7Select, byte);
  }
  if (has(chipSunsoft5b)) {
    if (address == 0xC000) board.sunsoft5bSelect = byte & 0x0F;
    if (address == 0xE000)
      s.sunsoft5b.write(board.sunsoft5bSelect, byte, sink<SoundChannel::sunsoft5b>);
  }
  if (has(chipN163) && address >= 0xF800) board.n163Address = byte;
}

// Pages are 4 KB. Pages 8 to 15 get only a write handler, so reads there come straight from mapped
// memory.
void installHandlers() {
  auto setRead = host<HostSetReadHandlerFn>(hostSetReadHandler);
  auto setWrite = host<HostSetWriteHandlerFn>(hostSetWriteHandler);
  setRead(4, readLow);
  setWrite(4, writeLow);
  setRead(5, readPage5);
  setWrite(5, writePage5);
  for (uintptr_t page = 8; page < 16; ++page) setWrite(page, writeHigh);
}

// ---- the instance ----
void reset(uintptr_t* hostTable, uintptr_t) {
  if (board.start->started) board.start->started();
  // The host table and chip bits come before everything below, since mapping goes through the
  // table and the chip checks read the bits.
  board.host = hostTable;
  board.chips = music().chips;
  board.fds = has(chipFds);
  board.n163Address = board.vrc7Select = board.sunsoft5bSelect = 0;
  board.chipsChanged = false;
  std::memset(board.peaks, 0, sizeof board.peaks);
  std::memset(board.factors, 0, sizeof board.factors);
  for (size_t i = 0; i < windowBytes; ++i)
    board.exRamWindow[i] = static_cast<uint8_t>((0x5800 + i) >> 8);  // the open bus
  std::memset(exRam(), 0, exRamBytes);
  if (has(chipMmc5)) setCpuReadWindow(11, board.exRamWindow);
  Chips& s = board.sound;
  s.vrc6.reset();
  s.vrc7.reset();
  s.fds.reset();
  s.mmc5.reset();
  s.n163.reset();
  s.sunsoft5b.reset();
  resetExpansionSound();
  setChipUnits();
  // The memory has to be mapped before pointResetVector, which patches or copies what is mapped at
  // the top.
  mapMemory();
  installHandlers();
  writeDriverWindow();
  pointResetVector();
  startPlayTimer();
}

void shutdown() {
  for (int i = 0; i < 6; ++i) setChipUnit(static_cast<SoundChannel>(firstSoundChip + i), 0);
}

uintptr_t instanceTable[instanceWordCount] = {};
BoardExtension extension{};
BuiltInBoard builtIn{};

// ---- the state ----
void describe(StateIo& io) {
  Chips& s = board.sound;
  io(board.banks)(board.n163Address)(board.vrc7Select)(board.sunsoft5bSelect)(board.factors);
  io.bytes(exRam(), exRamBytes);
  io(board.playCountdown)(board.playPeriod)(board.playDue);
  s.vrc6.describe(io);
  s.vrc7.describe(io);
  s.fds.describe(io);
  s.mmc5.describe(io);
  s.n163.describe(io);
  s.sunsoft5b.describe(io);
  // An FDS file's RAM past the 8 KB the state's work-RAM section holds.
  if (board.fds && memoryAreas.workRam) io.bytes(workRamBank(2), (bankRegisters - 2) * bankBytes);
}

size_t stateBytes() {
  StateIo io = StateIo::measuring();
  describe(io);
  return io.used();
}

}  // namespace

void useMusicBoard(const MusicStart* start) {
  board.start = start;
  if (!start) {
    useBuiltInBoard(nullptr);
    return;
  }
  instanceTable[instanceReset] = reinterpret_cast<uintptr_t>(reset);
  instanceTable[instanceShutdown] = reinterpret_cast<uintptr_t>(shutdown);
  extension = BoardExtension{};
  extension.version = BOARD_EXTENSION_VERSION;
  extension.cpuClock = runBoard;
  // The host is handed pointers to these objects, which is why they live at namespace scope and
  // not on the stack.
  builtIn = BuiltInBoard{instanceTable, &extension};
  useBuiltInBoard(&builtIn);
}

ChipLevels musicChipLevels() {
  const Chips& s = board.sound;
  ChipLevels now;
  const int32_t levels[6] = {s.vrc6.level(), s.vrc7.level(), s.fds.level(),
                             s.mmc5.level(), s.n163.level(), s.sunsoft5b.level()};
  const uint8_t bits[6] = {chipVrc6, chipVrc7, chipFds, chipMmc5, chipN163, chipSunsoft5b};
  for (int i = 0; i < 6; ++i) now.levels[i] = has(bits[i]) ? levels[i] : 0;
  return now;
}

// The current level becomes the start of the next span, so a steady output still shows. With a
// stored peak of 50 and a level of -20 now, this returns 50 and stores 20.
ChipLevels musicChipPeaks() {
  ChipLevels peaks = musicChipLevels();
  for (int i = 0; i < 6; ++i) {
    const int32_t now = std::abs(peaks.levels[i]);
    peaks.levels[i] = std::max(board.peaks[i], now);
    board.peaks[i] = now;
  }
  return peaks;
}

bool musicChipsChanged() { return std::exchange(board.chipsChanged, false); }

std::vector<uint8_t> saveMusicBoard() {
  std::vector<uint8_t> bytes(stateBytes());
  StateIo io = StateIo::saving(bytes.data(), bytes.size());
  describe(io);
  return bytes;
}

// Compares sizes only, not contents; without a running board nothing fits.
bool musicBoardStateFits(const uint8_t*, size_t size) {
  return board.start && size == stateBytes();
}

void loadMusicBoard(const uint8_t* bytes, size_t size) {
  StateIo io = StateIo::loading(bytes, size);
  describe(io);
  // The state holds bank numbers, not mappings, so ROM windows are mapped again. An FDS file needs
  // no bank copies: its RAM comes from the state, and copying would undo what the program had
  // written.
  for (int k = 0; k < bankRegisters; ++k)
    if (!board.fds && k >= 2)
      host<HostMapFn>(hostMapPrg4k)(static_cast<uintptr_t>(6 + k), board.banks[k]);
  // The player's page isn't part of the state; it is built again from the current start.
  writeDriverWindow();
  levelsToVoices();
}
