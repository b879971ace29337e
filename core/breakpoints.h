// The debugger's breakpoints: where the watched interpreter stops the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class BreakKind : uint8_t {
  execute,          // an instruction at an address of the range is about to run
  read,             // an instruction is about to read data from the range
  write,            // an instruction is about to write data into the range
  nmi,              // the NMI was just entered
  irq,              // the IRQ was just entered
  undefinedOpcode,  // an undefined opcode is about to run
};

constexpr int anyBank = -1;
// Banks of a bank-limited breakpoint count 16 KB of PRG ROM, as the header does.
constexpr uint32_t breakpointBankBytes = 16384;

struct Breakpoint {
  BreakKind kind = BreakKind::execute;
  uint16_t first = 0, last = 0;  // the address range, for execute, read and write
  int bank = anyBank;            // fires only where this PRG bank is mapped
  bool enabled = true;
  bool operator==(const Breakpoint&) const = default;
};

constexpr bool hasRange(BreakKind kind) {
  return kind == BreakKind::execute || kind == BreakKind::read || kind == BreakKind::write;
}

// The line of the breakpoint file: "write 0003", "exec 8000-80FF bank 2",
// "nmi", each followed by " off" while disabled.
std::string breakpointText(const Breakpoint& breakpoint);
// Reads such a line; on a mistake returns nothing and says why in `error`.
std::optional<Breakpoint> parseBreakpoint(std::string_view text, std::string& error);
// Reads the address part as typed: "C000", "$C000" or "C000-C0FF".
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
bool anyBreakpointEnabled();

// Whether an interrupt entry since the last check matches a breakpoint.
void noteInterruptEntry(bool nmi);
// The breakpoint that stops the instruction at `pc` before it runs, counting
// the interrupt entries noted since the last call, which it forgets; -1 for none.
int breakpointBefore(uint16_t pc);
