/*
 * Plays the host for a mapper plug-in: it loads the plug-in's library, hands it a table of
 * function addresses, and records what a board does through them in page tables and in the current
 * FakeCartridge. The callbacks find their cartridge through one file-level pointer, and the CPU
 * page tables, handlers and masks are shared as well, so the newest cartridge takes them over from
 * an earlier one. The constructor fills ROM with bank numbers, builds the table, creates the
 * board, and resets it twice. After that, tests drive the board with write, clock, scanline or
 * fetch and read the mapping back.
 */
#include "tests/mappers/fake_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

namespace {

FakeCartridge* cart = nullptr;  // the host functions have no context of their own
// The first four words hold data, of which the constructor sets flags and ROM sizes; function
// addresses follow from word 4 on.
uintptr_t hostWords[hostWordCount] = {};
uintptr_t* library = nullptr;

// The 64 KB CPU space in 2 KB windows: the 4 KB slot s owns windows 2s and 2s + 1, so $8800 lies
// in window 17.
uint8_t* readPages[32] = {};
uint8_t* writePages[32] = {};
MapperWriteHandler writeHandlers[16] = {};
MapperReadHandler readHandlers[16] = {};
// Takes the writes aimed at read-only pages, so a write pointer is never null and ROM contents
// stay intact.
uint8_t dummyPage[2048] = {};
uint8_t openBus[16384] = {};
// Size minus one, which wraps a bank number only for power-of-two sizes: with 128 KB the mask is
// 127, and 8 KB bank 17 starts at 136 & 127 = 8 KB, which is bank 1.
uint32_t prgMask = 0;  // in KB
uint32_t chrMask = 0;

// Only $6000-$7FFF reaches memory; other pages ignore the write until a board installs its own
// handler. $6900 arrives as page 6, offset $900, and lands in window 13 at byte 256.
void defaultWrite(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (page == 6 || page == 7) writePages[page * 2 + offset / 2048][offset % 2048] = value;
}
uintptr_t defaultRead(uintptr_t page, uintptr_t offset) {
  return readPages[page * 2 + offset / 2048][offset % 2048];
}

void setWriteHandler(uintptr_t page, MapperWriteHandler handler) { writeHandlers[page] = handler; }
void setReadHandler(uintptr_t page, MapperReadHandler handler) { readHandlers[page] = handler; }
MapperWriteHandler getWriteHandler(uintptr_t page) { return writeHandlers[page]; }
MapperReadHandler getReadHandler(uintptr_t page) { return readHandlers[page]; }

// The slot counts 4 KB CPU pages while the bank counts units of kb. mapPrg<8>(8, 3) starts 24 KB
// into the ROM and fills windows 16 to 19. The mask wraps only the start, so the ROM must hold at
// least kb.
template <unsigned kb>
void mapPrg(uintptr_t slot, uintptr_t bank) {
  // A failed ASSERT returns from the function, so the loop below cannot run past the 32 windows.
  ASSERT_LE(slot * 4 + kb, 64u) << "PRG mapping past $FFFF";
  uint32_t offset = (bank * kb & prgMask) * 1024;
  for (unsigned k = 0; k < kb / 2; ++k) {
    readPages[slot * 2 + k] = cart->prg.data() + offset + k * 2048;
    writePages[slot * 2 + k] = dummyPage;
  }
}
// Read and write pointers are the same here, which is what makes the slot writable, unlike a slot
// set by mapPrg.
template <unsigned kb>
void mapWram(uintptr_t slot, uintptr_t bank) {
  uint32_t offset = (bank * kb & prgMask) * 1024;
  for (unsigned k = 0; k < kb / 2; ++k)
    readPages[slot * 2 + k] = writePages[slot * 2 + k] = cart->workRam + offset + k * 2048;
}
// Answers in 4 KB banks whatever size was mapped: after mapPrg<8>(8, 3), slot 8 gives 6 and slot 9
// gives 7. A slot that shows no PRG ROM gives -1.
intptr_t getPrgBank(uintptr_t slot) {
  intptr_t d = readPages[slot * 2] - cart->prg.data();
  return d < 0 || d >= static_cast<intptr_t>(cart->prg.size()) ? -1 : d / 4096;
}
// Looks at the write pointer, so a slot whose writes go to dummyPage gives -1.
intptr_t getWramBank(uintptr_t slot) {
  intptr_t d = writePages[slot * 2] - cart->workRam;
  return d < 0 || d >= 65536 ? -1 : d / 4096;
}
uint8_t* getCpuPage(uintptr_t slot) { return readPages[slot * 2]; }
void unmapCpuPage(uintptr_t slot) {
  // openBus covers only $4000-$7FFF, so other slots have no place in it.
  ASSERT_TRUE(slot >= 4 && slot <= 7);
  readPages[slot * 2] = openBus + (slot - 4) * 4096;
  readPages[slot * 2 + 1] = openBus + (slot - 4) * 4096 + 2048;
  writePages[slot * 2] = writePages[slot * 2 + 1] = dummyPage;
}

// Works in 1 KB pages: mapChrRom<2>(4, 3) starts at 6 KB, so slots 4 and 5 show pages 6 and 7.
// Writes go to dummyPage.
template <unsigned kb>
void mapChrRom(uintptr_t slot, uintptr_t bank) {
  ASSERT_LE(slot + kb, 16u) << "CHR mapping past page 15";
  ASSERT_FALSE(cart->chr.empty()) << "CHR ROM mapped on a board without CHR ROM";
  for (unsigned k = 0; k < kb; ++k) {
    cart->chrPages[slot + k] = cart->chr.data() + ((bank * kb & chrMask) + k) * 1024;
    cart->chrWritePages[slot + k] = dummyPage;
  }
}
template <unsigned kb>
void mapChrRam(uintptr_t slot, uintptr_t bank) {
  // A bank that does not fit wholly in CHR RAM is ignored, and the slot keeps its earlier page.
  if (bank * kb + kb > sizeof cart->chrRam / 1024) return;
  for (unsigned k = 0; k < kb; ++k)
    cart->chrPages[slot + k] = cart->chrWritePages[slot + k] =
        cart->chrRam + (bank * kb + k) * 1024;
}
intptr_t getChrRomBank(uintptr_t slot) { return (cart->chrPages[slot] - cart->chr.data()) / 1024; }
intptr_t getChrRamBank(uintptr_t slot) { return (cart->chrPages[slot] - cart->chrRam) / 1024; }
uint8_t* getPpuPage(uintptr_t slot) { return cart->chrPages[slot]; }

void setNameTables(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  const uintptr_t numbers[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    cart->nameTables[i] = static_cast<int>(numbers[i]);
    // Drops a page set earlier by mapNameTable, so a board that wants its own page must map it
    // after choosing the mirroring.
    cart->nameTablePages[i] = nullptr;
  }
}
void mirror(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  // With this flag bit set in the header, the mirroring calls below all give four separate tables;
  // a direct setNameTables still takes effect.
  if (hostWords[hostImageFlags] & 8)
    setNameTables(0, 1, 2, 3);
  else
    setNameTables(a, b, c, d);
}
void mirrorHorizontal() { mirror(0, 0, 1, 1); }
void mirrorVertical() { mirror(0, 1, 0, 1); }
void mirrorFourScreen() { mirror(0, 1, 2, 3); }
void mirrorSingleLow() { mirror(0, 0, 0, 0); }
void mirrorSingleHigh() { mirror(1, 1, 1, 1); }
// Counts requests and leaves irqLine alone, so tests can tell this way of interrupting from
// setIrqLine.
void raiseIrq() { ++cart->irqCount; }
void setSramSize(uintptr_t size) { cart->sramSize = size; }
void saveBatteryRam() { ++cart->batterySaves; }
void loadBatteryRam() { ++cart->batteryLoads; }
void nothing() {}
uintptr_t zero() { return 0; }

template <typename Fn>
uintptr_t word(Fn function) {
  return reinterpret_cast<uintptr_t>(function);
}

void fillHostWords() {
  // The position is the interface: entry n becomes host word n + 4, so entries must keep the order
  // the plug-in expects.
  const uintptr_t functions[] = {word(setWriteHandler),
                                 word(setReadHandler),
                                 word(getWriteHandler),
                                 word(getReadHandler),
                                 word(mapPrg<4>),
                                 word(mapPrg<8>),
                                 word(mapPrg<16>),
                                 word(mapPrg<32>),
                                 word(getPrgBank),
                                 word(mapWram<4>),
                                 word(mapWram<8>),
                                 word(mapWram<16>),
                                 word(mapWram<32>),
                                 word(getWramBank),
                                 word(getCpuPage),
                                 word(unmapCpuPage),
                                 word(mapChrRom<1>),
                                 word(mapChrRom<2>),
                                 word(mapChrRom<4>),
                                 word(mapChrRom<8>),
                                 word(getChrRomBank),
                                 word(mapChrRam<1>),
                                 word(mapChrRam<2>),
                                 word(mapChrRam<4>),
                                 word(mapChrRam<8>),
                                 word(getChrRamBank),
                                 word(getPpuPage),
                                 word(mirrorHorizontal),
                                 word(mirrorVertical),
                                 word(mirrorFourScreen),
                                 word(mirrorSingleLow),
                                 word(mirrorSingleHigh),
                                 word(setNameTables),
                                 word(raiseIrq),
                                 word(setSramSize),
                                 word(saveBatteryRam),
                                 word(loadBatteryRam),
                                 word(nothing),
                                 word(nothing),
                                 word(zero),
                                 word(zero),
                                 word(nothing)};
  // Catches a missing or extra entry, but not two entries that have changed places.
  static_assert(sizeof functions / sizeof functions[0] == hostWordCount - 4);
  for (int i = 4; i < hostWordCount; ++i) hostWords[i] = functions[i - 4];
}

// ---- the extension ----
ImageFacts hostFacts;
// Where the current clock() step began, for the sound levels it reports.
uint64_t soundBase = 0;

// As the host does: in the classic model a board without a clock gets the
// interrupt when its line goes up, as raiseIrq gives it.
void setIrqLine(uint32_t asserted) {
  // Only the change from low to high counts: asserting twice, releasing and asserting again makes
  // two requests, not three.
  const bool rising = asserted && !cart->irqLine;
  cart->irqLine = asserted != 0;
  const bool clocked = cart->extension && cart->extension->cpuClock;
  if (rising && !hostFacts.exactTiming && !clocked) ++cart->irqCount;
}
void soundLevel(uint32_t cycle, int32_t level) {
  // The board gives cycles relative to the current step; adding soundBase puts them on the
  // cartridge's running cycle count.
  cart->sound.emplace_back(soundBase + cycle, level);
}
uint8_t* boardRam(const char* name, uint32_t bytes) {
  std::vector<uint8_t>& ram = cart->boardRam[name];
  // The first request for a name gives zeroed memory, and later ones of the same size return it
  // with its contents. A different size clears the block and may move it, so older pointers must
  // not be used.
  if (ram.size() != bytes) ram.assign(bytes, 0);
  return ram.data();
}
void mapNameTable(uint32_t quarter, uint8_t* page) {
  if (quarter < 4) cart->nameTablePages[quarter] = page;
}
void mapPatternPage(uint32_t slot, uint8_t* page) {
  if (slot >= 8 || !page) return;
  cart->chrPages[slot] = page;
  // The page is read-only to the PPU side, so chrWritable is false for this slot.
  cart->chrWritePages[slot] = dummyPage;
}
uint32_t ppuRegisters() { return cart->ppuRegisters; }
uint64_t ppuTick() { return cart->ppuTick; }
void batteryMemory(uint8_t* memory, uint32_t bytes) {
  cart->batteryMemory = memory;
  cart->batteryMemoryBytes = bytes;
}

// The plug-in gets the address of hostFacts, not a copy made here, so each constructor can refill
// the same object for its own cartridge.
const HostExtension hostExtension{.version = BOARD_EXTENSION_VERSION,
                                  .image = &hostFacts,
                                  .setIrqLine = setIrqLine,
                                  .soundLevel = soundLevel,
                                  .boardRam = boardRam,
                                  .mapNameTable = mapNameTable,
                                  .mapPatternPage = mapPatternPage,
                                  .ppuRegisters = ppuRegisters,
                                  .ppuTick = ppuTick,
                                  .batteryMemory = batteryMemory};
const PluginExtension* pluginExtension = nullptr;
BoardExtensionFn offerExtension = nullptr;

// The plug-in is loaded once, but the extension is offered again for every
// cartridge: a whole-machine test in the same process loads the same library
// and hands it the real host's extension.
uintptr_t* loadLibrary() {
  // The handle is never closed, so the plug-in's function addresses stay valid between cartridges.
  // A failed load leaves library null, and the next call tries again.
  if (!library) {
    void* handle = dlopen(ORVANDINE_BIN_DIR "/Mappers/INES.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto load = reinterpret_cast<LoadDllFn>(dlsym(handle, "Load_DLL"));
    library = load ? load(MAPPER_INTERFACE_VERSION) : nullptr;
    offerExtension = reinterpret_cast<BoardExtensionFn>(dlsym(handle, "Board_Extension"));
  }
  if (library && offerExtension)
    pluginExtension = offerExtension(BOARD_EXTENSION_VERSION, &hostExtension);
  return library;
}

// A zero word becomes a null function pointer, which callers test where the entry is optional. The
// instance itself must not be null.
template <typename Fn>
Fn entry(uintptr_t* instance, int index) {
  return reinterpret_cast<Fn>(instance[index]);
}

void installDefaultHandlers() {
  for (int page = 0; page < 16; ++page) {
    writeHandlers[page] = defaultWrite;
    readHandlers[page] = defaultRead;
  }
}

}  // namespace

FakeCartridge::FakeCartridge(int mapper, int prgKb, int chrKb, uint8_t headerFlags)
    : FakeCartridge(mapper, prgKb, chrKb, headerFlags, ImageFacts{}) {}

FakeCartridge::FakeCartridge(int mapper, int prgKb, int chrKb, uint8_t headerFlags,
                             ImageFacts imageFacts) {
  // Must come before any mapping call or plug-in entry, since the callbacks write through this
  // pointer.
  cart = this;
  facts = imageFacts;
  facts.mapper = static_cast<uint32_t>(mapper);
  facts.prgRomBytes = static_cast<uint32_t>(prgKb) * 1024;
  facts.chrRomBytes = static_cast<uint32_t>(chrKb) * 1024;
  facts.chrRamAvailable = sizeof chrRam;
  if (!facts.ticksPerCpuCycle) facts.ticksPerCpuCycle = 12;
  // Must be filled before the plug-in is loaded and the board created, as the extension points at
  // it.
  hostFacts = facts;
  prg.resize(static_cast<size_t>(prgKb) * 1024);
  // Each byte holds the number of its 8 KB bank, so one read tells which bank is mapped: offset
  // 24576 holds 3.
  for (size_t i = 0; i < prg.size(); ++i) prg[i] = static_cast<uint8_t>(i / 8192);
  chr.resize(static_cast<size_t>(chrKb) * 1024);
  // Here the unit is 1 KB, and the byte wraps after 256 pages, so page 256 reads as 0.
  for (size_t i = 0; i < chr.size(); ++i) chr[i] = static_cast<uint8_t>(i / 1024);
  prgMask = prgKb - 1;
  chrMask = chrKb ? chrKb - 1 : 0;
  // An unmapped read gives the high byte of its address: $6000 reads as $60.
  for (size_t i = 0; i < sizeof openBus; ++i) openBus[i] = static_cast<uint8_t>((0x4000 + i) >> 8);
  fillHostWords();
  hostWords[hostImageFlags] = headerFlags;
  hostWords[hostPrgSize] = prg.size();
  hostWords[hostChrSize] = chr.size();
  for (int window = 0; window < 32; ++window) {
    // Windows 8 to 15 are $4000-$7FFF, the range openBus stands for.
    readPages[window] = window >= 8 && window < 16 ? openBus + (window - 8) * 2048 : dummyPage;
    writePages[window] = dummyPage;
  }
  for (int slot = 0; slot < 16; ++slot) mapChrRam<1>(slot, slot);
  installDefaultHandlers();

  uintptr_t* lib = loadLibrary();
  if (!lib) return;
  instance = reinterpret_cast<MapperCreateInstance>(lib[libraryCreateInstance])(mapper);
  // Without an instance the resets, hooks and state calls have nothing to index, so tests must
  // check for creation before using them.
  if (!instance) return;
  // Asked for after the board is created and before its reset, because setIrqLine already looks at
  // the extension if the reset calls it.
  if (pluginExtension) extension = pluginExtension->currentBoard();
  entry<MapperReset>(instance, instanceReset)(hostWords, 1);
  // The board thus starts with a reset given 1 and then one given 0; the handlers in force
  // afterwards are those installed during the second.
  softReset();
}

// Clears the shared pointer even if another cartridge is still alive, so an older one must not run
// plug-in code after a newer one is gone.
FakeCartridge::~FakeCartridge() { cart = nullptr; }

void FakeCartridge::softReset() {
  shutdown();
  // Removes the board's handlers first, so any page the reset does not claim again falls back to
  // plain memory access.
  installDefaultHandlers();
  entry<MapperReset>(instance, instanceReset)(hostWords, 0);
}

void FakeCartridge::shutdown() {
  if (auto fn = entry<MapperShutdown>(instance, instanceShutdown)) fn();
}

// Reads the mapped memory directly and bypasses read handlers; readBus is the one that runs them.
uint8_t FakeCartridge::read(uint16_t address) const {
  return readPages[address >> 11][address & 0x7FF];
}

void FakeCartridge::write(uint16_t address, uint8_t value) {
  // Addresses below $4018 are the console's RAM and its PPU, sound and I/O registers, so they do
  // not reach the board.
  if (address < 0x4018) return;
  writeHandlers[address >> 12](address >> 12, address & 0xFFF, value);
}

int FakeCartridge::chrRomBank(int slot) const {
  intptr_t d = chrPages[slot] - chr.data();
  // The first byte of a CHR page is its own number, written by the constructor; -1 means the slot
  // shows something other than CHR ROM.
  return chr.empty() || d < 0 || d >= static_cast<intptr_t>(chr.size()) ? -1 : chrPages[slot][0];
}

int FakeCartridge::chrRamPage(int slot) const {
  intptr_t d = chrPages[slot] - chrRam;
  return d < 0 || d >= static_cast<intptr_t>(sizeof chrRam) ? -1 : static_cast<int>(d / 1024);
}

// The two pointers agree only after mapChrRam; ROM and board pages have dummyPage for writing.
bool FakeCartridge::chrWritable(int slot) const { return chrWritePages[slot] == chrPages[slot]; }

int FakeCartridge::nameTable(int index) const { return nameTables[index]; }

void FakeCartridge::scanline(uintptr_t line, uintptr_t mask) {
  if (auto fn = entry<MapperScanlineHook>(instance, instanceScanlineHook)) fn(line, mask);
}

// Returns the lines whose hook raised irqCount; several requests within one call give one entry.
std::vector<int> FakeCartridge::frameOfHooks(uintptr_t mask) {
  std::vector<int> lines;
  auto hook = [&](uintptr_t line) {
    int before = irqCount;
    scanline(line, mask);
    if (irqCount != before) lines.push_back(static_cast<int>(line));
  };
  for (uintptr_t line = 0; line <= 240; ++line) hook(line);
  for (uintptr_t line = 240; line <= 260; ++line) hook(line);
  return lines;
}

void FakeCartridge::fetch(uintptr_t table, uintptr_t tile, intptr_t offset) {
  if (auto fn = entry<MapperFetchHook>(instance, instanceFetchHook)) fn(table, tile, offset);
}

std::vector<uint8_t> FakeCartridge::saveState() {
  // Bytes the plug-in leaves unwritten stay $CC rather than zero, so a load that depends on them
  // does not pass by luck.
  std::vector<uint8_t> bytes(MAPPER_STATE_BYTES, 0xCC);
  entry<MapperStateFn>(instance, instanceSaveState)(bytes.data());
  return bytes;
}

void FakeCartridge::loadState(const std::vector<uint8_t>& bytes) {
  // The entry takes a writable pointer, so it gets a copy and the caller's state stays unchanged.
  std::vector<uint8_t> copy = bytes;
  entry<MapperStateFn>(instance, instanceLoadState)(copy.data());
}

uint8_t FakeCartridge::readBus(uint16_t address) const {
  const unsigned page = address >> 12;
  // A handler counts only if the board replaced the default one, and only from $4000 up.
  if (page >= 4 && readHandlers[page] != defaultRead)
    return static_cast<uint8_t>(readHandlers[page](page, address & 0xFFF));
  return read(address);
}

// Runs the board in the step lengths it asks for and returns the cycle, counted from this call, at
// whose step end the line was first seen up. It returns -1 if the line stayed low or the board has
// no clock. A line already up on entry gives 1, as the first step is one cycle.
long FakeCartridge::clock(uint32_t cycles) {
  long firstIrq = -1;
  uint32_t done = 0;
  uint32_t due = 1;
  while (done < cycles && extension && extension->cpuClock) {
    // A due of 0 is raised to 1 so the loop always advances, and the last step is cut to the
    // cycles left.
    const uint32_t step = std::min(std::max(due, 1u), cycles - done);
    // Set before the call, since the board may report sound levels during it.
    soundBase = clockedCycles;
    due = extension->cpuClock(step);
    clockedCycles += step;
    done += step;
    if (irqLine && firstIrq < 0) firstIrq = done;
  }
  // Levels reported between clock calls, such as from a register write, are then stamped with the
  // present cycle, not the start of the last step.
  soundBase = clockedCycles;
  return firstIrq;
}

std::vector<uint8_t> FakeCartridge::saveBoardState() {
  if (!extension || !extension->stateSize) return {};
  std::vector<uint8_t> bytes(extension->stateSize(), 0xCC);
  extension->saveState(bytes.data());
  return bytes;
}

bool FakeCartridge::loadBoardState(const std::vector<uint8_t>& bytes) {
  // False covers a missing extension, a missing load entry and a state the plug-in refuses by
  // returning 0.
  return extension && extension->loadState &&
         extension->loadState(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

// Needs no live cartridge, so the rows can serve as test parameters. The list is empty if the
// plug-in or its board list is not available.
std::vector<BoardRow> pluginBoardRows() {
  loadLibrary();
  std::vector<BoardRow> rows;
  if (!pluginExtension || !pluginExtension->boardList) return rows;
  std::istringstream lines(pluginExtension->boardList());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    BoardRow row;
    std::string submapper;
    fields >> row.number >> submapper;
    // A line such as "21 1 Some board" gives submapper 1, while "-" gives -1 for none. Other text
    // makes std::stoi throw.
    row.submapper = submapper == "-" ? -1 : std::stoi(submapper);
    // The rest of the line is the name, so it may contain spaces; std::ws drops the gap before it.
    std::getline(fields >> std::ws, row.name);
    rows.push_back(row);
  }
  return rows;
}
