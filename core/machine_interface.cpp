/*
 * Gives outside code a narrow set of calls to run the machine, look into and change its memories
 * and registers, and copy whole states to and from memory. Memory calls first check the address
 * against the area's size, then go to the bus, to the PPU or to a plain block found by `blockOf`.
 * Changes also mark what depends on them, such as substituted ROM reads, sprites and the palette,
 * so callers should write through `pokeMemory` and not into the blocks. States pass through the
 * ordinary save-state reader and writer, using a stream laid over a byte buffer.
 */
#include "core/machine_interface.h"

#include <cstdio>
#include <iterator>

#include "cart/image.h"
#include "cart/image_memory.h"
#include "cart/read_substitution.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/debugger.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_changes.h"
#include "ppu/ppu_registers.h"
#include "ppu/ppu_state.h"
#include "state/save_state.h"

bool machineHasImage() { return machine.imageLoaded; }

bool machineRunning() { return machine.running; }

void stopFrameLoop() { machine.running = false; }

// -1 stands for no such opcode seen; an address of 0 therefore still counts as one.
bool badOpcodeSeen() { return machine.badOpcodeAddress != -1; }

void runMachineFrame() { runOneFrame(); }

void stepMachineInstruction() {
  // Program counter and cycle count are compared together, because an instruction that jumps to
  // itself leaves the counter unchanged but still takes cycles. Only when both are unchanged did
  // nothing run, and the step is asked for again.
  const uint16_t pc = machine.cpu.pc;
  const uint32_t cycles = machine.cycleCount;
  stepInto();
  runOneFrame();
  // A machine the debugger had not stopped stops at once, where it stood.
  if (machine.cpu.pc == pc && machine.cycleCount == cycles) {
    stepInto();
    runOneFrame();
  }
}

void powerOnMachine() { hardReset(); }

void resetMachine() { softReset(); }

uint32_t frameCycles() { return machine.cycleCount; }

// Any system other than PAL gets 262 lines.
int frameLines() { return tvSystem() == tvPal ? 312 : 262; }

namespace {

// Where a CPU address shows memory that may be changed: the byte behind its
// read window when that window lies in RAM, work RAM or PRG ROM (the ROM
// itself where a Game Genie code shows a copy).
uint8_t* cpuMemoryAt(uint16_t address) {
  // $2000-$5FFF is turned away before the page lookup, so registers there are never treated as
  // memory.
  if (address >= 0x2000 && address < 0x6000) return nullptr;
  // Read windows are 2 KB each: $C123 is window 24, offset $123.
  uint8_t* byte = mappedReadPage(address >> 11) + (address & 0x7FF);
  // The window may point at something other than the three memories, so the byte's own position
  // decides whether it may be changed. A null start means that memory is absent and matches
  // nothing.
  auto inside = [byte](uint8_t* start, size_t size) {
    return start && byte >= start && byte < start + size;
  };
  if (inside(memoryAreas.internalRam, internalRamSize) ||
      inside(memoryAreas.workRam, workRamSize) || inside(imageInfo.prgRom, prgRomBytes()))
    return byte;
  return nullptr;
}

// The memory of an area that is one plain block, with its size.
struct Block {
  uint8_t* bytes;
  uint32_t size;
};

// The CPU and PPU spaces have no single block and give null with size 0; callers deal with them
// beforehand. Absent RAM also gets size 0, so the bounds checks stop any access through its null
// pointer.
Block blockOf(MemoryArea area) {
  switch (area) {
    case MemoryArea::internalRam:
      return {memoryAreas.internalRam, memoryAreas.internalRam ? internalRamSize : 0};
    case MemoryArea::workRam:
      return {memoryAreas.workRam, memoryAreas.workRam ? workRamSize : 0};
    case MemoryArea::prgRom:
      return {imageInfo.prgRom, static_cast<uint32_t>(prgRomBytes())};
    case MemoryArea::chrRom:
      return {imageInfo.chrRom, static_cast<uint32_t>(chrRomBytes())};
    case MemoryArea::spriteRam:
      return {ppu.spriteRam, sizeof ppu.spriteRam};
    case MemoryArea::paletteRam:
      return {ppu.paletteRam, sizeof ppu.paletteRam};
    case MemoryArea::cpu:
    case MemoryArea::ppu:
      break;
  }
  return {nullptr, 0};
}

}  // namespace

uint32_t memoryAreaSize(MemoryArea area) {
  if (area == MemoryArea::cpu) return 0x10000;
  if (area == MemoryArea::ppu) return 0x4000;
  return blockOf(area).size;
}

uint8_t peekMemory(MemoryArea area, uint32_t address) {
  if (address >= memoryAreaSize(area)) return 0;
  if (area == MemoryArea::cpu) return busPeek(static_cast<uint16_t>(address));
  if (area == MemoryArea::ppu) return peekPpuMemory(static_cast<uint16_t>(address));
  return blockOf(area).bytes[address];
}

bool pokeMemory(MemoryArea area, uint32_t address, uint8_t value) {
  if (address >= memoryAreaSize(area)) return false;
  // Noted for any address within the area, even if the CPU address then turns out to have nothing
  // that can be changed.
  noteMemoryChanged();
  if (area == MemoryArea::cpu) {
    uint8_t* byte = cpuMemoryAt(static_cast<uint16_t>(address));
    if (byte) *byte = value;
    // ROM reads with a code in force come from a copy, which has to be made again after the bytes
    // beneath it change.
    if (byte && address >= 0x8000) refreshReadSubstitutions();
    return byte != nullptr;
  }
  if (area == MemoryArea::ppu) {
    pokePpuMemory(static_cast<uint16_t>(address), value);
    return true;
  }
  // Palette entries hold six bits, so writing $FF stores $3F.
  blockOf(area).bytes[address] = area == MemoryArea::paletteRam ? value & 0x3F : value;
  if (area == MemoryArea::prgRom) refreshReadSubstitutions();
  // The PPU state carries change flags for sprites and palette; a direct write has to raise them
  // itself.
  if (area == MemoryArea::spriteRam) ppu.spriteRamChanged = true;
  if (area == MemoryArea::paletteRam) ppu.paletteChanged = true;
  return true;
}

uint8_t peekWrittenMemory(uint16_t address) {
  const uint8_t* window = machine.writePages[address >> 11];
  return window ? window[address & 0x7FF] : 0;
}

bool ppuWritesDropped(uint16_t address) {
  // Windows are 1 KB each, so $2400 is window 9; the mask folds addresses from $4000 up back onto
  // the 16 windows. A window on the dummy page is one whose writes are lost.
  return ppu.chrWritePages[(address >> 10) & 15] == machine.dummyPage;
}

bool cpuRegisterNamed(std::string_view name, CpuRegister& out) {
  static constexpr std::pair<std::string_view, CpuRegister> names[] = {
      {"a", CpuRegister::a}, {"x", CpuRegister::x}, {"y", CpuRegister::y},
      {"s", CpuRegister::s}, {"p", CpuRegister::p}, {"pc", CpuRegister::pc}};
  for (const auto& [text, which] : names)
    if (text == name) {
      out = which;
      return true;
    }
  // `out` keeps its former value when no name matches; the comparison is case-sensitive.
  return false;
}

uint16_t readCpuRegister(CpuRegister which) {
  const CpuRegisters& r = machine.cpu;
  switch (which) {
    case CpuRegister::a:
      return r.a;
    case CpuRegister::x:
      return r.x;
    case CpuRegister::y:
      return r.y;
    case CpuRegister::s:
      return r.s;
    case CpuRegister::p:
      // The status byte is put together from its parts on reading and taken apart again by
      // `writeCpuRegister`.
      return composeStatus(false);
    case CpuRegister::pc:
      return r.pc;
  }
  return 0;
}

void writeCpuRegister(CpuRegister which, uint16_t value) {
  CpuRegisters& r = machine.cpu;
  // The 8-bit registers take the low byte, so $1FF becomes $FF; only the program counter uses all
  // 16 bits.
  const auto byte = static_cast<uint8_t>(value);
  switch (which) {
    case CpuRegister::a:
      r.a = byte;
      break;
    case CpuRegister::x:
      r.x = byte;
      break;
    case CpuRegister::y:
      r.y = byte;
      break;
    case CpuRegister::s:
      r.s = byte;
      break;
    case CpuRegister::p:
      decomposeStatus(byte);
      break;
    case CpuRegister::pc:
      r.pc = value;
      break;
  }
}

size_t writeMachineState(std::vector<uint8_t>& bytes) {
  // The stream cannot grow the buffer, so room for the largest state must be there before writing.
  if (bytes.size() < largestStateBytes) bytes.resize(largestStateBytes);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "wb");
  if (!file) return 0;
  const int code = writeState(file);
  // The position gives the state's length and has to be read before the stream is closed; the
  // buffer itself usually stays longer than that.
  const long length = std::ftell(file);
  std::fclose(file);
  return code == 0 && length > 0 ? static_cast<size_t>(length) : 0;
}

std::vector<uint8_t> machineState() {
  std::vector<uint8_t> bytes;
  // The inner call first grows the vector to full size, then the resize cuts it to the bytes
  // written, or to none after a failure.
  bytes.resize(writeMachineState(bytes));
  return bytes;
}

int loadMachineState(const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0) return errorRam;
  // The cast only satisfies `fmemopen`'s signature; the stream is opened for reading.
  std::FILE* file = fmemopen(const_cast<uint8_t*>(bytes), length, "rb");
  if (!file) return errorRam;
  const int code = readState(file);
  std::fclose(file);
  return code;
}
