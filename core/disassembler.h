// Reading 6502 code back as text, for the debugger window and the trace. The
// code/data log, while it runs, tells code from data: bytes it saw read or
// written as data show as ".byte", bytes it saw executed as instructions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/symbols.h"

// The names an operand's address takes ("" for none).
using OperandNames = std::function<std::string(uint16_t)>;

// What the disassembler reads. The machine's view reads the page tables, the
// running CPU log and the symbols; a test can bring its own bytes and flags.
struct CodeView {
  std::function<uint8_t(uint16_t)> fetch;                        // a byte as the CPU fetches it
  std::function<uint16_t(uint16_t)> logFlags;                    // the log's flags, 0 when unknown
  std::function<std::optional<uint32_t>(uint16_t)> romPosition;  // its place in the PRG ROM
  // Optional: names for operands and lines, and the source of a line.
  OperandNames operandName;
  std::function<const Symbol*(uint16_t)> symbolAt;
  std::function<std::optional<SourceText>(uint16_t)> sourceAt;
};

CodeView machineCodeView();

// The bytes an instruction takes (a jam counts one).
int instructionLength(uint8_t opcode);
// "LDA $0300,X", "BNE $C771" (branches show their target; `address` is the
// instruction's own), "*LAX ($80),Y" for an undocumented one. With names, an
// operand shows its name ("LDA player_x,X", "STA PPUCTRL"), and a jump, call
// or branch target without one its line's label ("BNE LC771").
std::string instructionText(uint16_t address, const uint8_t* code,
                            const OperandNames& names = nullptr);
// What the instruction is about to touch, from the registers and
// memory as they stand, in the CPU log line form: " = 5A", " @ 0310 = 5A",
// " @ 82 = 0300 = 5B", " = 0200 @ 0200 = 5A", " = DB7E" (JMP indirect). A byte
// whose reading has side effects ($2000-$5FFF) is left out.
std::string accessText(const uint8_t* code);
// A byte of CPU memory without side effects: nothing for $2000-$5FFF.
std::optional<uint8_t> peekCpu(uint16_t address);

struct ListingLine {
  uint16_t address = 0;
  int length = 1;
  uint8_t bytes[3] = {};
  bool data = false;  // a byte the log saw as data, or one inside a known instruction
  std::string label;  // a symbol, "NMI", "RESET", "IRQ" or "L" and the address of a jump target
  std::string text;
  std::optional<uint32_t> romPosition;
  std::string comment;  // the symbol's
  std::optional<SourceText> source;
};

// `count` lines from `start` on.
std::vector<ListingLine> disassemble(const CodeView& view, uint16_t start, int count);
// About `before` lines that lead up to `pc`, the line at `pc` and `after` lines
// behind it; the lines before `pc` are chosen so that their decoding lands on it.
std::vector<ListingLine> listingAround(const CodeView& view, uint16_t pc, int before, int after);
