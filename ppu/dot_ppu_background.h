// The dot PPU's background pipeline: the name, attribute and pattern fetches
// of each eight-dot group and the steps of v that go with them.
#pragma once

#include <cstdint>

#include "cart/plugin_abi.h"

// Who hears the fetches of a stretch of dots: the board's bus listener, else
// the plug-in's fetch hook, else nobody; and whether the debugger is told of
// each fetch.
struct FetchListeners {
  bool announce;
  MapperFetchHook hook;
  bool noted;
};
FetchListeners fetchListeners();

// The fetches and v steps of dots [from, to) of the current line that lie in
// 1-256 or 321-340; lineTick is the tick of the line's dot 0.
void backgroundDots(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners);

// A stretch nobody hears may leave the fetches of its last, unfinished group
// owed. Settle them before anything that shapes the fetches changes (a
// register write, a $2007 read, the delayed $2006 copy, a saved state);
// forget them when a state is loaded.
void settleBackgroundFetches();
void forgetOwedFetches();

// The scroll steps of v while rendering.
void stepCoarseX();
void stepFineY();
void copyHorizontalScroll();
void copyVerticalScroll();
