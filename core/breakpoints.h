// The debugger's breakpoints. Each enabled one watches the machine through
// its observers (core/machine_observers.h), so that nothing is checked while
// none is set: an execute breakpoint stops before the instruction, a read or
// write one after the instruction that made the access, the others before
// the next instruction after their event. A condition, when given, must hold
// as well (core/debug_expression.h); `value` and `address` are the access's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class BreakKind : uint8_t {
  execute,          // an instruction at an address of the range is about to run
  read,             // an instruction read data from the range
  write,            // an instruction wrote data into the range
  nmi,              // the NMI was just entered
  irq,              // the IRQ was just entered
  undefinedOpcode,  // an undefined opcode is about to run
  ppuRead,          // PPU memory of the range was read (through $2007, or by rendering)
  ppuWrite,         // PPU memory of the range was written through $2007
  spriteZeroHit,    // the PPU found sprite 0 over the background
  vblankStart,      // vertical blank began
  mapperIrq,        // the cartridge raised its interrupt
};

constexpr int anyBank = -1;
// Banks of a bank-limited breakpoint count 16 KB of PRG ROM, as the header does.
constexpr uint32_t breakpointBankBytes = 16384;

struct Breakpoint {
  BreakKind kind = BreakKind::execute;
  uint16_t first = 0, last = 0;  // the address range, for execute, read and write
  int bank = anyBank;            // fires only where this PRG bank is mapped
  bool enabled = true;
  std::string condition = {};  // must hold too, when not empty
  bool operator==(const Breakpoint&) const = default;
};

constexpr bool hasRange(BreakKind kind) {
  return kind == BreakKind::execute || kind == BreakKind::read || kind == BreakKind::write ||
         kind == BreakKind::ppuRead || kind == BreakKind::ppuWrite;
}
constexpr bool inPpuMemory(BreakKind kind) {
  return kind == BreakKind::ppuRead || kind == BreakKind::ppuWrite;
}

// The kind's word in the breakpoint file: "exec", "write", "sprite0"...
const char* breakKindWord(BreakKind kind);
// The line of the breakpoint file: "write 0003", "exec 8000-80FF bank 2",
// "nmi", each followed by " off" while disabled and " if CONDITION" with one.
std::string breakpointText(const Breakpoint& breakpoint);
// Reads such a line, where an address may also be a label; on a mistake
// returns nothing and says why in `error` (for a condition, with its column).
std::optional<Breakpoint> parseBreakpoint(std::string_view text, std::string& error);
// Reads the address part as typed: "C000", "$C000", "C000-C0FF" or a label.
bool parseAddressRange(std::string_view text, uint16_t& first, uint16_t& last, std::string& error);
// Limits a breakpoint whose range is set to a PRG bank given as a decimal number.
bool parseBank(std::string_view text, Breakpoint& breakpoint, std::string& error);

const std::vector<Breakpoint>& breakpoints();
// Replaces the whole list (an image's file, a new session). The others are
// the user's changes, which the image's breakpoint file keeps.
void setBreakpoints(std::vector<Breakpoint> list);
// Adds one unless the same one is there; false when it was.
bool addBreakpoint(const Breakpoint& breakpoint);
void removeBreakpoint(size_t index);
void enableBreakpoint(size_t index, bool enabled);
// Whether an enabled undefined-opcode breakpoint exists: it is checked at
// every instruction boundary of the debugger's watched run.
bool undefinedOpcodeWatched();
// The undefined-opcode breakpoint that stops the instruction at `pc`, or -1.
int undefinedOpcodeBreakpointAt(uint16_t pc);
// The breakpoint whose observer stopped the machine since the last call, or -1.
int takeBreakpointHit();
