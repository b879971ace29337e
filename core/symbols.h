// Names for the program's addresses: labels and comments from the assembler's
// symbol files and the user's own, and the source line of each assembled
// byte. A name in the cartridge's ROM belongs to a byte of the PRG ROM, so
// it follows its bank wherever the mapper puts it; the others belong to a
// CPU address (internal RAM, work RAM, registers).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SymbolPlace {
  bool inPrg = false;  // `at` is a PRG ROM position, else a CPU address
  uint32_t at = 0;
  auto operator<=>(const SymbolPlace&) const = default;
};

struct Symbol {
  std::string name;  // may be empty for a comment alone
  std::string comment;
  uint16_t address = 0;  // the CPU address it was assembled for
  uint16_t size = 1;     // bytes named from its place on
};

struct SourcePlace {
  int file = 0;  // into SymbolSet::files
  int line = 0;  // counted from 1
};

struct SymbolSet {
  std::map<SymbolPlace, Symbol> symbols;
  std::vector<std::string> files;  // source files as the assembler named them
  std::map<SymbolPlace, SourcePlace> lines;
  int badLines = 0;  // lines of the files that were skipped
};

// The place of a CPU address as the machine maps it now: the PRG ROM byte
// the CPU sees there, or the address itself (internal RAM without mirrors).
SymbolPlace placeOf(uint16_t address);

// ---- the names in use ----
// The symbols loaded from files (replacing those loaded before) and the
// user's own, which take precedence.
void setFileSymbols(SymbolSet set);
void addFileSymbols(const SymbolSet& set);
const SymbolSet& fileSymbols();
const SymbolSet& userSymbols();
void setUserSymbols(SymbolSet set);
// A label or comment the user gives an address; an empty name and comment
// take the user's entry away.
void setUserLabel(uint16_t address, const std::string& name, const std::string& comment);
void forgetSymbols();
// Counts every change, so views know when to redraw their names.
uint32_t symbolsGeneration();

// The symbol at an address as mapped now, user first; nullptr for none.
const Symbol* symbolAt(uint16_t address);
// The name an operand gets: a symbol at the address or "name+N" inside a
// sized one, else the register's name ($2000-$2007, $4000-$4017); "" for none.
std::string operandName(uint16_t address);
// The register's name of a PPU, APU or I/O address; "" for others.
const char* registerName(uint16_t address);
// Where the named symbol lies now: the CPU address at which its PRG byte is
// mapped, else the address it was assembled for.
std::optional<uint16_t> addressOfSymbol(std::string_view name);
// "demo.s:42" for the byte at the address, and the line's text when the
// source file can be read; nothing when no source line is known.
struct SourceText {
  std::string where;
  std::string text;
};
std::optional<SourceText> sourceAt(uint16_t address);
// The folder in which source files named without a folder, or missing where
// they are named, are looked for (the symbol file's own).
void setSourceFolder(const std::string& folder);

// A name the expressions and files accept: a letter, '_', '@' or '.', then
// letters, digits and those.
bool validSymbolName(std::string_view name);
