/*
 * Builds the table of words through which a mapper plug-in reaches the machine: function addresses
 * cast to integers, plus a few words describing the image. The functions turn slot and bank
 * numbers into pointers and store them in the CPU and PPU page tables, so a bank switch copies no
 * data. Slots are 4 KB in CPU space and 1 KB in pattern space. The masks, sizes and blocks come
 * from imageInfo and memoryAreas, which must describe the current image before a board maps
 * anything. fillHostTable clears the whole table, so setHostImageWords has to run after it.
 */
#include "cart/host_table.h"

#include <algorithm>
#include <cstddef>

#include "cart/battery_ram.h"
#include "cart/board_clock.h"
#include "cart/image.h"
#include "cart/image_memory.h"
#include "cart/read_substitution.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/exact_machine.h"
#include "core/front_end.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_changes.h"
#include "core/timing_model.h"
#include "ppu/ppu_state.h"

uintptr_t hostTable[hostWordCount] = {};

namespace {

// Sixteen 4 KB slots span the 64 KB CPU space; each slot is two 2 KB windows, the unit of the page
// tables.
constexpr uintptr_t cpuSlots = 16;
constexpr uintptr_t cpuWindows = 32;
constexpr uintptr_t ppuSlots = 16;
constexpr size_t windowBytes = 2048;
constexpr size_t pageBytes = 1024;
// Worked out at each call because the CHR RAM block can be remade with another size for the next
// image.
uintptr_t chrRamPages() { return memoryAreas.chrRamBytes / pageBytes; }

// The offset of a window-sized piece inside an area of `areaBytes`, wrapped so
// that the whole piece lies inside it (a 16 KB image shows twice in 32 KB).
size_t wrapInto(uint64_t offset, size_t areaBytes, size_t pieceBytes) {
  // The bank masks keep most offsets inside already: no division for them.
  size_t wrapped = static_cast<size_t>(offset < areaBytes ? offset : offset % areaBytes);
  // Pulls back a piece that would stick out past the end. Needs areaBytes >= pieceBytes, or the
  // subtraction wraps around. For a 16 KB area and 2 KB pieces, offset 20480 becomes 4096.
  return std::min(wrapped, areaBytes - pieceBytes);
}

// Subtracts as integers because the two pointers may lie in different blocks, where plain pointer
// subtraction is undefined.
intptr_t distance(const uint8_t* pointer, const uint8_t* base) {
  return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(pointer) -
                               reinterpret_cast<uintptr_t>(base));
}

// ---- handlers ----
// A board with a clock is caught up before its own handlers run.
void setWriteHandler(uintptr_t page, MapperWriteHandler handler) {
  // A null handler puts the default one back, so the table entry stays callable. Pages past 15 are
  // ignored.
  if (page < cpuSlots)
    machine.writeHandlers[page] = clockedWriteHandler(page, handler ? handler : defaultWrite);
}
void setReadHandler(uintptr_t page, MapperReadHandler handler) {
  if (page < cpuSlots)
    machine.readHandlers[page] = clockedReadHandler(page, handler ? handler : defaultRead);
}
// The stored entry is what clockedWriteHandler made of the board's handler, so it goes through
// boardWriteHandler instead of being returned raw.
MapperWriteHandler getWriteHandler(uintptr_t page) {
  return page < cpuSlots ? boardWriteHandler(page, machine.writeHandlers[page]) : nullptr;
}
MapperReadHandler getReadHandler(uintptr_t page) {
  return page < cpuSlots ? boardReadHandler(page, machine.readHandlers[page]) : nullptr;
}

// ---- CPU space ----
void mapPrg(unsigned kilobytes, uintptr_t slot, uintptr_t bank) {
  if (slot >= cpuSlots) return;
  size_t romBytes = prgRomBytes();
  // prgMask counts in KB, so the bank is scaled before masking. With 128 KB of PRG ROM the mask is
  // 127: 8 KB bank 17 gives 136 & 127 = 8, which is offset 8192, the same as bank 1.
  uint64_t offset = (uint64_t{bank} * kilobytes & imageInfo.prgMask) * pageBytes;
  for (uintptr_t k = 0; k < kilobytes / 2; ++k) {
    uintptr_t window = slot * 2 + k;
    // A large bank placed in a high slot is cut off at the top of CPU space: 16 KB at slot 14
    // fills windows 28 to 31 and drops the rest.
    if (window >= cpuWindows) break;
    // Writes to a ROM window land in the dummy page, so the image's bytes stay as loaded.
    machine.writePages[window] = machine.dummyPage;
    // A ROM smaller than one window shows the dummy page, since wrapInto cannot fit a whole piece
    // inside it.
    setCpuReadWindow(static_cast<int>(window),
                     romBytes >= windowBytes ? imageInfo.prgRom + wrapInto(offset + k * windowBytes,
                                                                           romBytes, windowBytes)
                                             : machine.dummyPage);
  }
}
void mapPrg4k(uintptr_t slot, uintptr_t bank) { mapPrg(4, slot, bank); }
void mapPrg8k(uintptr_t slot, uintptr_t bank) { mapPrg(8, slot, bank); }
void mapPrg16k(uintptr_t slot, uintptr_t bank) { mapPrg(16, slot, bank); }
void mapPrg32k(uintptr_t slot, uintptr_t bank) { mapPrg(32, slot, bank); }

void mapWram(unsigned kilobytes, uintptr_t slot, uintptr_t bank) {
  if (slot >= cpuSlots) return;
  uint64_t offset = (uint64_t{bank} * kilobytes & imageInfo.prgMask) * pageBytes;
  for (uintptr_t k = 0; k < kilobytes / 2; ++k) {
    uintptr_t window = slot * 2 + k;
    if (window >= cpuWindows) break;
    uint8_t* memory = memoryAreas.workRam ? memoryAreas.workRam + wrapInto(offset + k * windowBytes,
                                                                           workRamSize, windowBytes)
                                          : machine.dummyPage;
    // Reads and writes share one pointer, so the CPU sees what it stored. Without work RAM both go
    // to the dummy page.
    machine.writePages[window] = memory;
    setCpuReadWindow(static_cast<int>(window), memory);
  }
}
void mapWram4k(uintptr_t slot, uintptr_t bank) { mapWram(4, slot, bank); }
void mapWram8k(uintptr_t slot, uintptr_t bank) { mapWram(8, slot, bank); }
void mapWram16k(uintptr_t slot, uintptr_t bank) { mapWram(16, slot, bank); }
void mapWram32k(uintptr_t slot, uintptr_t bank) { mapWram(32, slot, bank); }

// Answers in 4 KB units whatever size was mapped: after mapPrg8k with bank 3 the page is 24576
// bytes in, and the result is 6. A missing base or a page outside the range gives -1.
intptr_t bankIn(const uint8_t* page, const uint8_t* base) {
  if (!base) return -1;
  intptr_t d = distance(page, base);
  if (d < 0 || d > intptr_t{imageInfo.prgBanks} * 16384) return -1;
  return d / 4096;
}
// Looks at the slot's first window and takes the slot as mapped whole.
intptr_t getPrgBank(uintptr_t slot) {
  return slot < cpuSlots ? bankIn(mappedReadPage(static_cast<int>(slot * 2)), imageInfo.prgRom)
                         : -1;
}
intptr_t getWramBank(uintptr_t slot) {
  return slot < cpuSlots ? bankIn(machine.writePages[slot * 2], memoryAreas.workRam) : -1;
}

uint8_t* getCpuPage(uintptr_t slot) {
  return slot < cpuSlots ? mappedReadPage(static_cast<int>(slot * 2)) : nullptr;
}

// Only $4000-$7FFF has an open-bus pattern to return to.
void unmapCpuPage(uintptr_t slot) {
  if (slot < 4 || slot > 7) return;
  // The open-bus table holds 4 KB for each of slots 4 to 7, so slot 6 starts 8192 bytes in.
  uint8_t* openBus = machine.openBusTable + (slot - 4) * 4096;
  // The read pages are set directly below, without setCpuReadWindow, so the change is reported
  // here.
  noteMemoryChanged();
  machine.readPages[slot * 2] = openBus;
  machine.readPages[slot * 2 + 1] = openBus + windowBytes;
  machine.writePages[slot * 2] = machine.dummyPage;
  machine.writePages[slot * 2 + 1] = machine.dummyPage;
}

// ---- PPU pattern space ----
void setPatternPage(uintptr_t entry, uint8_t* read, uint8_t* write) {
  // Read and write pages are kept apart so that ROM can be shown while writes go elsewhere.
  ppu.chrPages[entry] = read;
  ppu.chrWritePages[entry] = write;
}

void mapChrRom(unsigned kilobytes, uintptr_t slot, uintptr_t bank) {
  if (slot >= ppuSlots) return;
  size_t romBytes = chrRomBytes();
  // chrMask counts 1 KB pages and is rounded up to a power of two, so a page can still lie past
  // the end of the ROM. With 24 KB the mask is 31: 4 KB bank 7 starts at page 28, which wrapInto
  // brings back to page 4.
  uint64_t firstPage = uint64_t{bank} * kilobytes & imageInfo.chrMask;
  for (uintptr_t k = 0; k < kilobytes; ++k) {
    uintptr_t entry = slot + k;
    if (entry >= ppuSlots) break;
    if (romBytes >= pageBytes) {
      setPatternPage(entry,
                     imageInfo.chrRom + wrapInto((firstPage + k) * pageBytes, romBytes, pageBytes),
                     machine.dummyPage);
    } else if (memoryAreas.chrRam) {
      // A cartridge without CHR ROM has CHR RAM where the ROM would be.
      uint8_t* ram = memoryAreas.chrRam + (firstPage + k) % chrRamPages() * pageBytes;
      // RAM is entered on both sides, so pattern writes are seen by later reads.
      setPatternPage(entry, ram, ram);
    } else {
      setPatternPage(entry, machine.dummyPage, machine.dummyPage);
    }
  }
}
void mapChrRom1k(uintptr_t slot, uintptr_t bank) { mapChrRom(1, slot, bank); }
void mapChrRom2k(uintptr_t slot, uintptr_t bank) { mapChrRom(2, slot, bank); }
void mapChrRom4k(uintptr_t slot, uintptr_t bank) { mapChrRom(4, slot, bank); }
void mapChrRom8k(uintptr_t slot, uintptr_t bank) { mapChrRom(8, slot, bank); }

void mapChrRam(unsigned kilobytes, uintptr_t slot, uintptr_t bank) {
  if (slot >= ppuSlots || !memoryAreas.chrRam) return;
  // Unlike mapChrRom, a bank that does not fit is ignored and the old mapping stays. With 32 KB, 8
  // KB bank 3 ends exactly at page 32 and is taken; bank 4 is refused. The first test keeps the
  // multiplication from overflowing on huge bank numbers.
  if (bank >= chrRamPages() || bank * kilobytes + kilobytes > chrRamPages()) return;
  for (uintptr_t k = 0; k < kilobytes; ++k) {
    uintptr_t entry = slot + k;
    if (entry >= ppuSlots) break;
    uint8_t* ram = memoryAreas.chrRam + (bank * kilobytes + k) * pageBytes;
    setPatternPage(entry, ram, ram);
  }
}
void mapChrRam1k(uintptr_t slot, uintptr_t bank) { mapChrRam(1, slot, bank); }
void mapChrRam2k(uintptr_t slot, uintptr_t bank) { mapChrRam(2, slot, bank); }
void mapChrRam4k(uintptr_t slot, uintptr_t bank) { mapChrRam(4, slot, bank); }
void mapChrRam8k(uintptr_t slot, uintptr_t bank) { mapChrRam(8, slot, bank); }

// Counts 1 KB pages from the start of CHR ROM with no range check, so the answer means something
// just while the slot shows CHR ROM.
intptr_t getChrRomBank(uintptr_t slot) {
  return slot < ppuSlots ? distance(ppu.chrPages[slot], imageInfo.chrRom) / intptr_t{pageBytes}
                         : -1;
}
intptr_t getChrRamBank(uintptr_t slot) {
  return slot < ppuSlots ? distance(ppu.chrPages[slot], memoryAreas.chrRam) / intptr_t{pageBytes}
                         : -1;
}
uint8_t* getPpuPage(uintptr_t slot) { return slot < ppuSlots ? ppu.chrPages[slot] : nullptr; }

// ---- name tables ----
void setNameTables(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  // Without name table memory the pages stay as they are.
  if (!memoryAreas.nameTables) return;
  const uintptr_t screens[4] = {a, b, c, d};
  // Screen numbers wrap at eight, so 9 selects screen 1.
  for (int i = 0; i < 4; ++i)
    ppu.nameTablePages[i] = memoryAreas.nameTables + (screens[i] & 7) * pageBytes;
}
// A four-screen image keeps its four separate screens whatever mirroring the board asks for. A
// plug-in calling setNameTables directly is not held to this.
void mirror(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  if (imageInfo.fourScreenBit)
    setNameTables(0, 1, 2, 3);
  else
    setNameTables(a, b, c, d);
}
// Arguments follow the name tables in address order: horizontal mirroring pairs the two upper and
// the two lower ones, vertical pairs left with left and right with right.
void mirrorHorizontal() { mirror(0, 0, 1, 1); }
void mirrorVertical() { mirror(0, 1, 0, 1); }
void mirrorFourScreen() { mirror(0, 1, 2, 3); }
void mirrorSingleLow() { mirror(0, 0, 0, 0); }
void mirrorSingleHigh() { mirror(1, 1, 1, 1); }

// ---- the rest ----
// The exact machine keeps the request until the CPU can take it.
void raiseIrq() {
  noteMachineEvent(MachineEvent::mapperIrq);
  if (exactTiming())
    latchIrqRequest();
  else
    enterIrq();
}

// An oversized request is reported and then cut to the work RAM there is, not refused.
void setSramSize(uintptr_t size) {
  if (size > workRamSize) {
    reportError("sram size to big");
    // The battery file keeps all of the work RAM there is.
    size = workRamSize;
  }
  imageInfo.sramSize = static_cast<uint32_t>(size);
}

void doNothing() {}
uintptr_t returnZero() { return 0; }

// Naming the function type at each call makes the compiler check the signature against the plug-in
// interface before the cast discards it.
template <typename Fn>
uintptr_t word(Fn function) {
  return reinterpret_cast<uintptr_t>(function);
}

}  // namespace

void fillHostTable() {
  // Entries not assigned below stay zero, including any values left from an earlier fill.
  std::fill(std::begin(hostTable), std::end(hostTable), uintptr_t{0});
  hostTable[hostSetWriteHandler] = word<HostSetWriteHandlerFn>(setWriteHandler);
  hostTable[hostSetReadHandler] = word<HostSetReadHandlerFn>(setReadHandler);
  hostTable[hostGetWriteHandler] = word<HostGetWriteHandlerFn>(getWriteHandler);
  hostTable[hostGetReadHandler] = word<HostGetReadHandlerFn>(getReadHandler);
  hostTable[hostMapPrg4k] = word<HostMapFn>(mapPrg4k);
  hostTable[hostMapPrg8k] = word<HostMapFn>(mapPrg8k);
  hostTable[hostMapPrg16k] = word<HostMapFn>(mapPrg16k);
  hostTable[hostMapPrg32k] = word<HostMapFn>(mapPrg32k);
  hostTable[hostGetPrgBank] = word<HostGetBankFn>(getPrgBank);
  hostTable[hostMapWram4k] = word<HostMapFn>(mapWram4k);
  hostTable[hostMapWram8k] = word<HostMapFn>(mapWram8k);
  hostTable[hostMapWram16k] = word<HostMapFn>(mapWram16k);
  hostTable[hostMapWram32k] = word<HostMapFn>(mapWram32k);
  hostTable[hostGetWramBank] = word<HostGetBankFn>(getWramBank);
  hostTable[hostGetCpuPage] = word<HostGetPageFn>(getCpuPage);
  hostTable[hostUnmapCpuPage] = word<HostSlotFn>(unmapCpuPage);
  hostTable[hostMapChrRom1k] = word<HostMapFn>(mapChrRom1k);
  hostTable[hostMapChrRom2k] = word<HostMapFn>(mapChrRom2k);
  hostTable[hostMapChrRom4k] = word<HostMapFn>(mapChrRom4k);
  hostTable[hostMapChrRom8k] = word<HostMapFn>(mapChrRom8k);
  hostTable[hostGetChrRomBank] = word<HostGetBankFn>(getChrRomBank);
  hostTable[hostMapChrRam1k] = word<HostMapFn>(mapChrRam1k);
  hostTable[hostMapChrRam2k] = word<HostMapFn>(mapChrRam2k);
  hostTable[hostMapChrRam4k] = word<HostMapFn>(mapChrRam4k);
  hostTable[hostMapChrRam8k] = word<HostMapFn>(mapChrRam8k);
  hostTable[hostGetChrRamBank] = word<HostGetBankFn>(getChrRamBank);
  hostTable[hostGetPpuPage] = word<HostGetPageFn>(getPpuPage);
  hostTable[hostMirrorHorizontal] = word<HostActionFn>(mirrorHorizontal);
  hostTable[hostMirrorVertical] = word<HostActionFn>(mirrorVertical);
  hostTable[hostMirrorFourScreen] = word<HostActionFn>(mirrorFourScreen);
  hostTable[hostMirrorSingleLow] = word<HostActionFn>(mirrorSingleLow);
  hostTable[hostMirrorSingleHigh] = word<HostActionFn>(mirrorSingleHigh);
  hostTable[hostSetNameTables] = word<HostSetNameTablesFn>(setNameTables);
  hostTable[hostRaiseIrq] = word<HostActionFn>(raiseIrq);
  hostTable[hostSetSramSize] = word<HostSetSizeFn>(setSramSize);
  hostTable[hostSaveBatteryRam] = word<HostActionFn>(saveBatteryRam);
  hostTable[hostLoadBatteryRam] = word<HostActionFn>(loadBatteryRam);
  // Entries 41 to 45 get stubs instead of null, so a plug-in that calls one simply returns; 43 and
  // 44 also hand back 0.
  hostTable[41] = word<HostActionFn>(doNothing);
  hostTable[42] = word<HostActionFn>(doNothing);
  hostTable[43] = word<HostZeroFn>(returnZero);
  hostTable[44] = word<HostZeroFn>(returnZero);
  hostTable[45] = word<HostActionFn>(doNothing);
}

void setHostImageWords() {
  // checkHeader takes these from header byte 6 with masks 1, 2 and 8. The trainer bit is left out.
  hostTable[hostImageFlags] =
      imageInfo.mirroringBit | imageInfo.batteryBit | imageInfo.fourScreenBit;
  // Sizes are whole banks, because checkHeader rounds a partial one up: 20000 bytes of PRG ROM
  // count as 2 banks, so 32768 is given. An image without CHR ROM gives a CHR size of 0.
  hostTable[hostPrgSize] = uintptr_t{imageInfo.prgBanks} * 16384;
  hostTable[hostChrSize] = uintptr_t{imageInfo.chrBanks} * 8192;
}
