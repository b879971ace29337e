// The debugger's watch list: bytes or words of CPU memory, named by address
// or label, shown in hexadecimal or decimal and read again while the game runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Watch {
  std::string name;  // as the user typed it
  uint16_t address = 0;
  bool word = false;
  bool decimal = false;
};

// An address ("0300", "$0300") or label; nothing, with the reason, otherwise.
std::optional<Watch> parseWatch(const std::string& text, bool word, bool decimal,
                                std::string& error);
// "player_x 0003 = $5A", "timer 0010 = 1234 (word)"; read without side effects.
std::string watchLine(const Watch& watch);
