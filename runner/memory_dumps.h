// The machine's memory after the run, as files.
#pragma once

#include <string>

// The 2 KB internal RAM.
bool dumpInternalRam(const std::string& path);
// $6000-$7FFF as the CPU reads it through its page tables.
bool dumpWorkRamWindow(const std::string& path);
