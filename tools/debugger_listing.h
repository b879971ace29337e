// The debugger's listing as the user moves through it: a page of lines from
// a top address anywhere in the CPU's space, paging up and down, going to an
// address, following a jump or call and coming back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/disassembler.h"

class DebuggerListing {
 public:
  explicit DebuggerListing(int rows) : rows_(rows) {}

  // The page's lines as the view shows them now.
  std::vector<ListingLine> lines(const CodeView& view) const;
  uint16_t top() const { return top_; }

  // A few lines above the address, so the lines before it show too.
  void showAddress(const CodeView& view, uint16_t address);
  // Keeps the page while the address is on it, else shows it.
  void keepInSight(const CodeView& view, uint16_t address);
  void pageDown(const CodeView& view);
  void pageUp(const CodeView& view);
  // To the target of the jump, call or branch at `address`, or the address its
  // operand names; the page and line left are remembered. False when it names none.
  bool follow(const CodeView& view, uint16_t address);
  uint16_t followedTo() const { return followedTo_; }
  // Back to the page left by the last follow, giving the line it was left
  // from; nothing when there is none.
  std::optional<uint16_t> back();

 private:
  struct Place {
    uint16_t top, line;
  };
  int rows_;
  uint16_t top_ = 0;
  uint16_t followedTo_ = 0;
  std::vector<Place> history_;
};

// The address an instruction names: a jump, call or branch target, or the
// operand of an absolute or zero-page mode.
std::optional<uint16_t> namedAddress(uint16_t address, const uint8_t* code);
