/*
 * Routes CPU accesses to the PPU registers, sprite DMA, pads, APU and cartridge, and prepares the
 * memory map and the machine's resets. Plain memory goes through 32 windows of 2 KB, while
 * cartridge handlers are chosen by 4 KB page. The page tables have to be set up before a mapper
 * puts its own memory and handlers in place. A hard reset clears memory, creates the mapper and
 * then runs the soft reset as its last step.
 */
#include "core/bus.h"

#include <cstring>

#include "apu/apu.h"
#include "cart/host_table.h"
#include "cart/image.h"
#include "cart/mapper_plugin.h"
#include "core/cpu.h"
#include "core/cpu_access.h"
#include "core/exact_machine.h"
#include "core/front_end.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/timing_model.h"
#include "input/pads.h"
#include "ppu/ppu_registers.h"
#include "core/memory_changes.h"

namespace {

// Set while a hard reset runs the soft reset's steps.
bool poweringUp = false;

// Bits 0 to 15 go out lowest first, inverted: a set bit gives 0x40, a clear one 0x41. Positions 16
// to 31 give 0x41, and the 33rd read starts again at bit 0.
uint8_t padSerialPeek(int pad) {
  const uint32_t bits = PadBits[pad];
  const unsigned position = machine.padReadCount[pad] & 31;
  const uint8_t released = position < 16 ? (bits >> position) & 1 : 0;
  return static_cast<uint8_t>(0x40 | (1 - released));
}

}  // namespace

uint8_t padSerialRead(int pad) {
  const uint8_t value = padSerialPeek(pad);
  // The step is 0 while the strobe is high, so repeated reads return the same bit.
  machine.padReadCount[pad] =
      static_cast<uint8_t>(machine.padReadCount[pad] + machine.padStrobeStep);
  return value;
}

void padStrobe(uint8_t value) {
  if (value & 1) {
    machine.padStrobeStep = 0;
    machine.padReadCount[0] = 0;
    machine.padReadCount[1] = 0;
  } else {
    // The positions were cleared when the strobe went high; lowering it just lets reads advance.
    machine.padStrobeStep = 1;
  }
}

namespace {

void ppuRegisterWrite(uint8_t value, uint16_t address) {
  // The eight registers repeat through $2000-$3FFF, so $3FFE acts as $2006.
  switch (address & 7) {
    case 0:
      writeControl(value);
      break;
    case 1:
      writeMask(value);
      break;
    case 2:
      break;
    case 3:
      writeOamAddress(value);
      break;
    case 4:
      writeOamData(value);
      break;
    case 5:
      writeScroll(value);
      break;
    case 6:
      writeAddress(value);
      break;
    case 7:
      writeData(value);
      break;
  }
}

// $4000-$4017 apart from the PPU: sprite DMA, pad strobe and the APU.
void ioRegisterWrite(uint8_t value, uint16_t address) {
  if (address == 0x4014) {
    spriteDma(value);
    // The transfer's time is added after the copy, so later APU accesses are stamped with a cycle
    // count that includes it.
    machine.cycleCount += 512;
  } else if (address == 0x4016) {
    padStrobe(value);
  } else {
    apuWriteRegister(static_cast<int32_t>(machine.cycleCount), address, value);
  }
}

// $4018-$5FFF: what a board's read handler answers (its registers), else open bus.
uint8_t cartridgeRegisterRead(uint16_t address) {
  const uintptr_t page = address >> 12;
  const MapperReadHandler handler = machine.readHandlers[page];
  // defaultRead here means that no board handler is installed; the answer is then the address's
  // high byte, so $5123 reads as $51.
  if (handler == defaultRead) return static_cast<uint8_t>(address >> 8);
  return static_cast<uint8_t>(handler(page, address & 0xFFF));
}

void pageWrite(uint8_t value, uint16_t address) {
  machine.writePages[address >> 11][address & 0x7FF] = value;
}

}  // namespace

// Expects an address in $2000-$5FFF; anything below $4000 is taken for a PPU register. PPU reads
// are answered from the latch, so a register without a case returns what was last left there.
uint8_t busReadRegister(uint16_t address) {
  if (address < 0x4000) {
    switch (address & 7) {
      case 2:
        readStatus();
        break;
      case 4:
        readOamData();
        break;
      case 7:
        readData();
        break;
      default:
        break;
    }
    return ppu.dataLatch;
  }
  if (address <= 0x4014) return 0x40;
  if (address == 0x4015) return apuReadStatus(static_cast<int32_t>(machine.cycleCount));
  if (address == 0x4016 || address == 0x4017) {
    frameCounts.padsReadThisFrame = true;
    return padSerialRead(address & 1);
  }
  return cartridgeRegisterRead(address);
}

void busWriteRegister(uint8_t value, uint16_t address) {
  if (address < 0x4000) {
    // The latch takes the byte whichever register is written, so even a write to $2002, which
    // changes no register, shows in later latch reads.
    ppu.dataLatch = value;
    ppuRegisterWrite(value, address);
  } else {
    ioRegisterWrite(value, address);
  }
}

uint8_t busRead(uint16_t address) { return cpuRead(address); }

uint8_t busPeek(uint16_t address) {
  // The subtraction wraps in 16 bits, so one comparison covers both sides: $1FFF becomes $FFFF and
  // $6000 becomes $4000, both paged memory, while $5FFF becomes $3FFF and goes on to the
  // registers.
  if (static_cast<uint16_t>(address - 0x2000) >= 0x4000) return pageRead(address);
  if (address < 0x4000) return peekPpuRegister(address);
  if (address <= 0x4014) return 0x40;
  if (address == 0x4015) return apuPeekStatus();
  if (address == 0x4016 || address == 0x4017) return padSerialPeek(address & 1);
  // A board's read handler is not called, since it might change the board's state; the result can
  // therefore differ from a real read.
  return static_cast<uint8_t>(address >> 8);
}

void busWrite(uint8_t value, uint16_t address) { cpuWrite(value, address); }

uintptr_t defaultRead(uintptr_t page, uintptr_t offset) {
  return busRead(static_cast<uint16_t>(page * 4096 + offset));
}

// Writes to $4018-$5FFF and $8000-$FFFF match no branch and are dropped, so a board that reacts to
// them must install its own handler.
void defaultWrite(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = static_cast<uint16_t>(page * 4096 + offset);
  const uint8_t byte = static_cast<uint8_t>(value);
  if (address < 0x2000 || (address >= 0x6000 && address < 0x8000)) {
    pageWrite(byte, address);
  } else if (address < 0x4000) {
    if ((address & 7) == 2) ppu.dataLatch = byte;
    ppuRegisterWrite(byte, address);
  } else if (address < 0x4018) {
    ioRegisterWrite(byte, address);
  }
}

void buildOpenBusTable() {
  for (uint32_t i = 0; i < sizeof machine.openBusTable; ++i)
    machine.openBusTable[i] = static_cast<uint8_t>((0x4000 + i) >> 8);
}

void initPageTables() {
  noteMemoryChanged();
  uint8_t* ram = memoryAreas.internalRam ? memoryAreas.internalRam : machine.dummyPage;
  for (int window = 0; window < 4; ++window) {
    // All four windows share the same 2 KB, which makes $0000, $0800, $1000 and $1800 one byte.
    machine.readPages[window] = ram;
    machine.writePages[window] = ram;
  }
  for (int window = 4; window < 8; ++window) {
    machine.readPages[window] = machine.dummyPage;
    machine.writePages[window] = machine.dummyPage;
  }
  for (int window = 8; window < 16; ++window) {
    machine.readPages[window] = machine.openBusTable + (window - 8) * 2048;
    // Writes go to the scratch page, because a write through the read pointer would spoil the
    // open-bus table.
    machine.writePages[window] = machine.dummyPage;
  }
  // Until the mapper maps PRG, the cartridge space shows the scratch page, so
  // no fetch or vector read ever goes through a null window.
  for (int window = 16; window < 32; ++window) {
    machine.readPages[window] = machine.dummyPage;
    machine.writePages[window] = machine.dummyPage;
  }
  // Likewise every cartridge write has a handler before the first reset.
  for (int page = 0; page < 16; ++page) {
    machine.writeHandlers[page] = defaultWrite;
    machine.readHandlers[page] = defaultRead;
  }
}

void hardReset() {
  const uint8_t stored[2] = {0x12, 0x34};
  uint16_t probe;
  std::memcpy(&probe, stored, sizeof probe);
  // The bytes 12 34 read as 0x3412 on a little-endian machine and as 0x1234 on a big-endian one.
  if (probe != 0x3412) {
    reportError(
        "This has been compiled for little endian which this is not. Remove compile with "
        "BIG_ENDIAN");
    machine.imageLoaded = false;
    return;
  }
  shutdownMapperInstance();
  resetFrameCounts();
  machine.cpu = CpuRegisters{};
  if (memoryAreas.internalRam) std::memset(memoryAreas.internalRam, 0, internalRamSize);
  if (memoryAreas.workRam) std::memset(memoryAreas.workRam, 0, workRamSize);
  resetPpu();
  if (!createMapperInstance(imageInfo.mapperNumber)) {
    machine.imageLoaded = false;
    return;
  }
  machine.statusFlags |= restartRequest;
  // The mapper's reset entry runs twice on a hard reset: here with 1, then with 0 from softReset.
  if (auto reset = instanceEntry<MapperReset>(instanceReset)) reset(hostTable, 1);
  initApu();
  poweringUp = true;
  softReset();
  poweringUp = false;
}

void softReset() {
  if (!machine.imageLoaded) return;
  if (auto shutdown = instanceEntry<MapperShutdown>(instanceShutdown)) shutdown();
  auto setWriteHandler = reinterpret_cast<HostSetWriteHandlerFn>(hostTable[hostSetWriteHandler]);
  auto setReadHandler = reinterpret_cast<HostSetReadHandlerFn>(hostTable[hostSetReadHandler]);
  // The defaults go in before the mapper's reset, which may install handlers of its own; in the
  // opposite order they would be wiped out.
  for (uintptr_t page = 0; page < 16; ++page) {
    setWriteHandler(page, defaultWrite);
    setReadHandler(page, defaultRead);
  }
  if (auto reset = instanceEntry<MapperReset>(instanceReset)) reset(hostTable, 0);
  // The 6502 starts from the vector at $FFFC in cartridge space, so the mapper has to be reset
  // first.
  if (!exactTiming()) resetCpu();
  apuReset(tvSystem() == tvPal, 0);
  if (exactTiming()) resetExactMachine(poweringUp);
}
