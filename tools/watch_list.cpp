/*
 * Turns the user's text into a watch and a watch into its display line. A Watch stores only the
 * resolved address, and watchLine reads memory afresh at each call.
 */
#include "tools/watch_list.h"

#include <cstdio>

#include "core/breakpoints.h"
#include "core/machine_interface.h"

std::optional<Watch> parseWatch(const std::string& text, bool word, bool decimal,
                                std::string& error) {
  uint16_t first = 0, last = 0;
  // Checked first because parseAddressRange also takes ranges, while a watch keeps only the first
  // address.
  if (text.find('-') != std::string::npos) {
    error = "a watch names one address";
    return std::nullopt;
  }
  if (!parseAddressRange(text, first, last, error)) return std::nullopt;
  return Watch{text, first, word, decimal};
}

std::string watchLine(const Watch& watch) {
  const unsigned low = peekMemory(MemoryArea::cpu, watch.address);
  // Low byte first: $34 at 0010 and $12 at 0011 give $1234. The cast makes a word at FFFF take its
  // high byte from 0000.
  const unsigned value =
      watch.word ? low | peekMemory(MemoryArea::cpu, static_cast<uint16_t>(watch.address + 1)) << 8
                 : low;
  char text[96];
  if (watch.decimal)
    std::snprintf(text, sizeof text, "%s %04X = %u", watch.name.c_str(), watch.address, value);
  else
    std::snprintf(text, sizeof text, watch.word ? "%s %04X = $%04X" : "%s %04X = $%02X",
                  watch.name.c_str(), watch.address, value);
  return text;
}
