// The one way into the machine for what is built around it: the runner, the
// script engine, the debugger window and the rewind ring. Running it a frame
// or an instruction at a time, its memories by area, the CPU registers, whole
// states in memory, and (in core/machine_observers.h) callbacks on CPU
// accesses and frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/machine_observers.h"

// ---- running ----
bool machineHasImage();
// Whether the frame loop runs (or will go on running after the frame under way).
bool machineRunning();
// The frame loop (the Run command's) stops after the frame under way.
void stopFrameLoop();
// Whether an undefined opcode has run since the program started.
bool badOpcodeSeen();
// One whole frame now, not paced (frame advance); nothing while a frame loop
// runs or no image is loaded.
void runMachineFrame();
// Runs the machine until the next instruction boundary: one instruction, or
// the entry into an interrupt.
void stepMachineInstruction();
void powerOnMachine();  // a hard reset
void resetMachine();    // the Reset button
// CPU cycles run since the current frame began.
uint32_t frameCycles();
// Scanlines in a frame of the TV system in force: 262 (NTSC) or 312 (PAL).
int frameLines();

// ---- memory ----
enum class MemoryArea : uint8_t {
  cpu,          // the CPU's 64 KB address space, as the bus shows it
  ppu,          // the PPU's 16 KB address space
  internalRam,  // 2 KB
  workRam,      // the cartridge's work RAM, 64 KB
  prgRom,       // the whole PRG ROM of the image
  chrRom,       // the whole CHR ROM of the image
  spriteRam,    // 256 bytes
  paletteRam,   // 32 bytes
};

// The area's size in bytes (0 for a ROM the image does not have).
uint32_t memoryAreaSize(MemoryArea area);
// The byte the area holds at `address`, without any side effect: in the CPU
// area a register reads as it would ($2002, $4015, the pads), without acting.
// 0 outside the area.
uint8_t peekMemory(MemoryArea area, uint32_t address);
// Changes the byte, without any side effect. In the CPU area that is the
// memory the address shows (RAM, work RAM, ROM); registers and addresses with
// no memory behind them are not changed and give false.
bool pokeMemory(MemoryArea area, uint32_t address, uint8_t value);
// The byte a CPU write to `address` would change, as it is now: through the
// write window there, which for a write that goes nowhere is the scratch page
// such writes land on; 0 where no window is set.
uint8_t peekWrittenMemory(uint16_t address);
// Whether the PPU's writes to `address` go nowhere (ROM is mapped there).
bool ppuWritesDropped(uint16_t address);

// ---- CPU registers ----
enum class CpuRegister : uint8_t { a, x, y, s, p, pc };
// "a" "x" "y" "s" "p" "pc"; false for another name.
bool cpuRegisterNamed(std::string_view name, CpuRegister& out);
uint16_t readCpuRegister(CpuRegister which);
void writeCpuRegister(CpuRegister which, uint16_t value);

// ---- whole states, in the save-state format ----
// Writes the machine's state into `bytes` (grown as needed, never shrunk, so
// a buffer kept for it stops allocating); its length, 0 when it failed.
size_t writeMachineState(std::vector<uint8_t>& bytes);
std::vector<uint8_t> machineState();
// Loads a state from memory, all or nothing; the state file's error code, 0
// when it loaded.
int loadMachineState(const uint8_t* bytes, size_t length);
inline int loadMachineState(const std::vector<uint8_t>& bytes) {
  return loadMachineState(bytes.data(), bytes.size());
}
