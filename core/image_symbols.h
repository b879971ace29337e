// The symbols of the loaded image: at every load, the symbol files that sit
// beside the image under its name (NAME.dbg, NAME.nes.0.nl ... and
// NAME.nes.ram.nl, NAME.mlb), then the user's own labels and comments, kept
// in "debug/NAME.mlb" beside the executable. Skipped lines are counted in a
// notice; a file is never refused for them.
#pragma once

#include <string>

// Only the desktop program keeps the user's label file.
void useUserLabelFile(bool use);
void loadImageSymbols();

// A symbol file the user names (File -> "Load Symbols...", --symbols): read by
// its extension and added to those in use. False, with the reason, when it
// cannot be read or is of no known kind.
bool loadSymbolFile(const std::string& path, std::string& error);

// The user named an address (or took its name away); the label file keeps it.
void setUserLabelAndSave(uint16_t address, const std::string& name, const std::string& comment);
