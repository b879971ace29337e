// The machine's memory after the run, as files.
#pragma once

#include <string>

// Each is false, with `problem` saying why, when the file could not be written.
// The 2 KB internal RAM.
bool dumpInternalRam(const std::string& path, std::string& problem);
// $6000-$7FFF as the CPU reads it through its page tables.
bool dumpWorkRamWindow(const std::string& path, std::string& problem);
