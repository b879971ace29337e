// What a Game Genie does: it sits between cartridge and console and hands the
// CPU another byte when it reads a chosen address of $8000-$FFFF (with a
// compare byte, only while the cartridge has that byte there), leaving the ROM
// as it is. Here a 2 KB read window holding such an address shows a private
// copy of itself with the byte replaced, remade whenever the window's mapping
// changes and at every frame's start; every CPU model reads through the page
// tables and sees it, and a game without substitutions reads its ROM directly.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct ReadSubstitution {
  uint16_t address = 0;  // $8000-$FFFF
  uint8_t value = 0;
  std::optional<uint8_t> compare;
};

// Replaces the substitutions in force; every cartridge window is shown anew.
void setReadSubstitutions(const std::vector<ReadSubstitution>& substitutions);
// The copies are made again from the pages behind them, so that bytes changed
// there show: written through the machine's interface, or straight into the
// ROM's shared block by the companion editor.
void refreshReadSubstitutions();

// How the map functions set a CPU read window: the page as mapped, shown
// through a copy when it holds a substituted byte. A window that is also
// written (RAM) is shown as it is.
void setCpuReadWindow(int window, uint8_t* page);

// The page the mapping put into a window, whatever the CPU is shown.
uint8_t* mappedReadPage(int window);
