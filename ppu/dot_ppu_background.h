// The dot PPU's background pipeline: the name, attribute and pattern fetches
// of each eight-dot group and the steps of v that go with them.
#pragma once

#include <cstdint>

#include "cart/plugin_abi.h"

// Who hears the fetches of a stretch of dots: the board's bus listener, else
// the plug-in's fetch hook, else nobody.
struct FetchListeners {
  bool announce;
  MapperFetchHook hook;
};
FetchListeners fetchListeners();

// The fetches and v steps of dots [from, to) of the current line that lie in
// 1-256 or 321-340; lineTick is the tick of the line's dot 0.
void backgroundDots(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners);

// The scroll steps of v while rendering.
void stepCoarseX();
void stepFineY();
void copyHorizontalScroll();
void copyVerticalScroll();
