// The symbol files that assemblers and other tools write, read into a
// SymbolSet; a line that cannot be read is skipped and counted, never a
// reason to refuse the file.
//
// - The linker's debug file (ld65 --dbgfile, NAME.dbg): labels with their
//   segments, and the source file and line of each assembled span.
// - Label files per PRG bank (NAME.nes.0.nl, NAME.nes.1.nl ...) and for RAM
//   (NAME.nes.ram.nl): lines "$ADDR#name#comment" or "$ADDR/SIZE#name#comment".
// - Label lists (NAME.mlb): lines "KIND:OFFSET[-END]:name[:comment]", KIND one
//   of PRG (offset in the PRG ROM), RAM (internal RAM), WORKRAM or SAVERAM
//   (offset from $6000), REG (a CPU address).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/symbols.h"

// `prgFileOffset`: where the PRG ROM starts in the image file (16, or 528
// behind a trainer).
SymbolSet parseDebugFile(std::string_view text, uint32_t prgFileOffset = 16);
// `bank`: the 16 KB PRG bank the file describes; ramBank for the RAM file,
// unknownBank for a file that says neither (its ROM addresses take the bank
// mapped there now).
constexpr int ramBank = -1;
constexpr int unknownBank = -2;
SymbolSet parseBankLabels(std::string_view text, int bank);
SymbolSet parseLabelList(std::string_view text);
// The label list of a set, in the form parseLabelList reads.
std::string labelListText(const SymbolSet& set);

// The bank a label file's name gives: "game.nes.3.nl" 3, "game.nes.ram.nl"
// ramBank, unknownBank for any other name.
int bankOfLabelFile(std::string_view fileName);
