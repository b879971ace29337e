// The plug-in's typed view of the host table it was given at reset.
#pragma once

#include <cstdint>

#include "cart/plugin_abi.h"
#include "cart/plugin_extension.h"

namespace host {

// Null until the first reset hands the plug-in a table, and null again after Unload_DLL. The
// accessors below index it without a check, so a board may use them from its reset on, but not
// from its created hook, which runs before that reset.
extern uintptr_t* table;
// The host's extension, or null when the host gave none.
extern const HostExtension* extension;

// Some words hold plain numbers and others function addresses. The caller names the signature and
// nothing checks it against the word, so a wrong pairing compiles and then makes an undefined
// call.
template <typename Fn>
Fn entry(int word) {
  // The table is read anew at each call, so a different table passed at a later reset takes effect
  // at once.
  return reinterpret_cast<Fn>(table[word]);
}

// A word that is the value itself, so it is read without a call. Bit 0 means vertical mirroring
// and bit 1 a battery: flags of 3 give both.
inline uintptr_t imageFlags() { return table[hostImageFlags]; }
inline uintptr_t prgSize() { return table[hostPrgSize]; }
inline uintptr_t chrSize() { return table[hostChrSize]; }
inline bool verticalMirroring() { return (imageFlags() & 1) != 0; }
// The battery handling around a board hangs on this bit: when it is clear the declared size is 0
// and nothing is loaded or saved.
inline bool hasBattery() { return (imageFlags() & 2) != 0; }

// A page is 4 KB of CPU space, so page 8 is $8000-$8FFF and a board that takes $8000-$FFFF sets
// pages 8 to 15 one by one.
inline void setWriteHandler(uintptr_t page, MapperWriteHandler handler) {
  entry<HostSetWriteHandlerFn>(hostSetWriteHandler)(page, handler);
}
inline MapperWriteHandler getWriteHandler(uintptr_t page) {
  return entry<HostGetWriteHandlerFn>(hostGetWriteHandler)(page);
}
inline void setReadHandler(uintptr_t page, MapperReadHandler handler) {
  entry<HostSetReadHandlerFn>(hostSetReadHandler)(page, handler);
}
inline MapperReadHandler getReadHandler(uintptr_t page) {
  return entry<HostGetReadHandlerFn>(hostGetReadHandler)(page);
}
// Slots count in 4 KB steps whatever the bank size, while banks count in the size being mapped.
// mapPrg8k(10, 3) therefore puts the fourth 8 KB bank at $A000-$BFFF.
inline void mapPrg4k(uintptr_t slot, uintptr_t bank) { entry<HostMapFn>(hostMapPrg4k)(slot, bank); }
inline void mapPrg8k(uintptr_t slot, uintptr_t bank) { entry<HostMapFn>(hostMapPrg8k)(slot, bank); }
inline void mapPrg16k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapPrg16k)(slot, bank);
}
inline void mapPrg32k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapPrg32k)(slot, bank);
}
inline intptr_t getPrgBank(uintptr_t slot) { return entry<HostGetBankFn>(hostGetPrgBank)(slot); }
// Work RAM shares the CPU slots with PRG: mapWram8k(6, 0) puts its first 8 KB at $6000-$7FFF.
inline void mapWram4k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapWram4k)(slot, bank);
}
inline void mapWram8k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapWram8k)(slot, bank);
}
inline void mapWram16k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapWram16k)(slot, bank);
}
inline void mapWram32k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapWram32k)(slot, bank);
}
inline intptr_t getWramBank(uintptr_t slot) { return entry<HostGetBankFn>(hostGetWramBank)(slot); }
// The memory the CPU reads in a 4 KB slot (its first 2 KB window; PRG and
// work-RAM mappings keep a slot's two windows contiguous).
inline uint8_t* getCpuPage(uintptr_t slot) { return entry<HostGetPageFn>(hostGetCpuPage)(slot); }
// Clears a single 4 KB slot, so undoing an 8 KB mapping at $6000 takes two calls, for slots 6 and
// 7.
inline void unmapCpuPage(uintptr_t slot) { entry<HostSlotFn>(hostUnmapCpuPage)(slot); }
// CHR slots count in 1 KB steps of pattern memory, and banks again in the size being mapped.
inline void mapChrRom1k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRom1k)(slot, bank);
}
inline void mapChrRom2k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRom2k)(slot, bank);
}
inline void mapChrRom4k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRom4k)(slot, bank);
}
inline void mapChrRom8k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRom8k)(slot, bank);
}
inline intptr_t getChrRomBank(uintptr_t slot) {
  return entry<HostGetBankFn>(hostGetChrRomBank)(slot);
}
inline void mapChrRam1k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRam1k)(slot, bank);
}
// ROM and RAM can stand side by side in pattern memory. On mapper 77, mapChrRam2k(2, 1) fills
// $0800-$0FFF with the second 2 KB of CHR RAM beside ROM at $0000.
inline void mapChrRam2k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRam2k)(slot, bank);
}
inline void mapChrRam4k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRam4k)(slot, bank);
}
inline void mapChrRam8k(uintptr_t slot, uintptr_t bank) {
  entry<HostMapFn>(hostMapChrRam8k)(slot, bank);
}
inline intptr_t getChrRamBank(uintptr_t slot) {
  return entry<HostGetBankFn>(hostGetChrRamBank)(slot);
}
inline uint8_t* getPpuPage(uintptr_t slot) { return entry<HostGetPageFn>(hostGetPpuPage)(slot); }
inline void mirrorHorizontal() { entry<HostActionFn>(hostMirrorHorizontal)(); }
inline void mirrorVertical() { entry<HostActionFn>(hostMirrorVertical)(); }
inline void mirrorFourScreen() { entry<HostActionFn>(hostMirrorFourScreen)(); }
inline void mirrorSingleLow() { entry<HostActionFn>(hostMirrorSingleLow)(); }
inline void mirrorSingleHigh() { entry<HostActionFn>(hostMirrorSingleHigh)(); }
inline void setNameTables(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  entry<HostSetNameTablesFn>(hostSetNameTables)(a, b, c, d);
}
// Only raises a request; there is no matching call here to drop it. Boards with a level-type
// output go through setIrqLine, which falls back to this on a rising edge alone.
inline void raiseIrq() { entry<HostActionFn>(hostRaiseIrq)(); }
// At power-on this comes before loadBatteryRam, so the host knows the size when it loads.
inline void setSramSize(uintptr_t size) { entry<HostSetSizeFn>(hostSetSramSize)(size); }
inline void saveBatteryRam() { entry<HostActionFn>(hostSaveBatteryRam)(); }
inline void loadBatteryRam() { entry<HostActionFn>(hostLoadBatteryRam)(); }

// ---- the extension ----
// What the header says about the image; all zero without the extension.
const ImageFacts& facts();
// Without the extension this is false and the submapper is 0, so a board's submapper variants are
// not chosen.
inline bool nes2() { return facts().nes2 != 0; }
inline unsigned submapper() { return facts().submapper; }
// The board's IRQ output. A host without the extension takes the interrupt
// at once when the line goes up.
void setIrqLine(bool asserted);
// Both tests are needed: the host may give no extension at all, or one that leaves this function
// null. The level is then dropped.
inline void soundLevel(uint32_t cycle, int32_t level) {
  if (extension && extension->soundLevel) extension->soundLevel(cycle, level);
}
// Null means the host offers no such memory, so a board must test the result before using it.
inline uint8_t* boardRam(const char* name, uint32_t bytes) {
  return extension && extension->boardRam ? extension->boardRam(name, bytes) : nullptr;
}
inline void mapNameTable(uint32_t quarter, uint8_t* page) {
  if (extension && extension->mapNameTable) extension->mapNameTable(quarter, page);
}
inline void batteryMemory(uint8_t* memory, uint32_t bytes) {
  if (extension && extension->batteryMemory) extension->batteryMemory(memory, bytes);
}
// Reads 0 at every call when the host has no such clock, so differences between two readings are 0
// too.
inline uint64_t ppuTick() { return extension && extension->ppuTick ? extension->ppuTick() : 0; }
inline void mapPatternPage(uint32_t slot, uint8_t* page) {
  if (extension && extension->mapPatternPage) extension->mapPatternPage(slot, page);
}
inline uint32_t ppuRegisters() {
  return extension && extension->ppuRegisters ? extension->ppuRegisters() : 0;
}

// The header's mirroring: vertical when its bit is set, else horizontal.
inline void mirrorFromHeader() {
  // Latch boards call this at reset before their apply function, so an apply that sets mirroring
  // itself has the last word.
  if (verticalMirroring())
    mirrorVertical();
  else
    mirrorHorizontal();
}

}  // namespace host
