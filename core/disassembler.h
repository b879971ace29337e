// Reading 6502 code back as text, for the debugger window and the trace. The
// code/data log, while it runs, tells code from data: bytes it saw read or
// written as data show as ".byte", bytes it saw executed as instructions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the disassembler reads. The machine's view reads the page tables and
// the running CPU log; a test can bring its own bytes and flags.
struct CodeView {
  std::function<uint8_t(uint16_t)> fetch;                        // a byte as the CPU fetches it
  std::function<uint16_t(uint16_t)> logFlags;                    // the log's flags, 0 when unknown
  std::function<std::optional<uint32_t>(uint16_t)> romPosition;  // its place in the PRG ROM
};

CodeView machineCodeView();

// The bytes an instruction takes (a jam counts one).
int instructionLength(uint8_t opcode);
// "LDA $0300,X", "BNE $C771" (branches show their target; `address` is the
// instruction's own), "*LAX ($80),Y" for an undocumented one.
std::string instructionText(uint16_t address, const uint8_t* code);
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
  std::string label;  // "NMI", "RESET", "IRQ" or "L" and the address of a jump target
  std::string text;
  std::optional<uint32_t> romPosition;
};

// `count` lines from `start` on.
std::vector<ListingLine> disassemble(const CodeView& view, uint16_t start, int count);
// About `before` lines that lead up to `pc`, the line at `pc` and `after` lines
// behind it; the lines before `pc` are chosen so that their decoding lands on it.
std::vector<ListingLine> listingAround(const CodeView& view, uint16_t pc, int before, int after);
