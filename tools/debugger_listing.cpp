/*
 * Holds the top address of a page of disassembly and moves it. The lines themselves are not
 * stored: they are disassembled anew from the view at each call, so changed memory or banks show
 * at once. Following an instruction pushes the page left on a history that back pops, while paging
 * leaves that history alone.
 */
#include "tools/debugger_listing.h"

#include "core/cpu_opcodes.h"

namespace {

// Lines kept above an address that is brought into sight.
constexpr int linesAbove = 6;
constexpr size_t mostHistory = 64;

}  // namespace

// Three bytes must be readable at code, however short the instruction. A branch counts from the
// instruction after it: operand $FE at $C000 gives $C000 + 2 - 2, the branch itself.
std::optional<uint16_t> namedAddress(uint16_t address, const uint8_t* code) {
  using cpu6502::Mode;
  const cpu6502::OpcodeInfo info = cpu6502::opcodeTable[code[0]];
  const uint16_t word = static_cast<uint16_t>(code[1] | code[2] << 8);
  switch (info.mode) {
    case Mode::relative:
      return static_cast<uint16_t>(address + 2 + static_cast<int8_t>(code[1]));
    case Mode::absolute:
    case Mode::absoluteX:
    case Mode::absoluteY:
    case Mode::indirect:
      return word;
    case Mode::zeroPage:
    case Mode::zeroPageX:
    case Mode::zeroPageY:
    case Mode::indirectX:
    case Mode::indirectY:
      return code[1];
    default:
      return std::nullopt;
  }
}

std::vector<ListingLine> DebuggerListing::lines(const CodeView& view) const {
  return disassemble(view, top_, rows_);
}

void DebuggerListing::showAddress(const CodeView& view, uint16_t address) {
  const std::vector<ListingLine> lead = listingAround(view, address, linesAbove, 0);
  top_ = lead.empty() ? address : lead.front().address;
}

void DebuggerListing::keepInSight(const CodeView& view, uint16_t address) {
  // On a page of 40 lines, rows 0-35 count as in sight; an address on rows 36-39 moves the page.
  const std::vector<ListingLine> page = lines(view);
  // The last lines do not count: the address is to have lines after it too.
  for (size_t i = 0; i + 4 < page.size(); ++i)
    if (page[i].address == address) return;
  showAddress(view, address);
}

void DebuggerListing::pageDown(const CodeView& view) {
  const std::vector<ListingLine> page = lines(view);
  if (page.size() > 1) top_ = page.back().address;
}

void DebuggerListing::pageUp(const CodeView& view) {
  // One row less than a page, the counterpart of pageDown, which starts at the old last line.
  const std::vector<ListingLine> lead = listingAround(view, top_, rows_ - 1, 0);
  if (!lead.empty()) top_ = lead.front().address;
}

bool DebuggerListing::follow(const CodeView& view, uint16_t address) {
  uint8_t code[3];
  for (int i = 0; i < 3; ++i) code[i] = view.fetch(static_cast<uint16_t>(address + i));
  const std::optional<uint16_t> target = namedAddress(address, code);
  if (!target) return false;
  // At 64 places the oldest is dropped, so the latest follows can still be undone.
  if (history_.size() == mostHistory) history_.erase(history_.begin());
  // Saved before showAddress overwrites top_.
  history_.push_back(Place{top_, address});
  followedTo_ = *target;
  showAddress(view, *target);
  return true;
}

std::optional<uint16_t> DebuggerListing::back() {
  if (history_.empty()) return std::nullopt;
  const Place place = history_.back();
  history_.pop_back();
  top_ = place.top;
  return place.line;
}
