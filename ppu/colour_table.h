// The console's 64 colours under the eight emphasis settings, in the
// desktop's pixel format.
#pragma once

#include <cstdint>
#include <vector>

extern const uint32_t masterPalette[64];    // 0xRRGGBB
extern const double emphasisFactors[8][3];  // red, green, blue per emphasis index

// The 512 display pixels by emphasis and colour number. Exactly one form
// exists while video output is open.
extern uint32_t* colourTable32;
extern uint16_t* colourTable16;

// 32-bit form (0x00RRGGBB); discards a 16-bit table.
void buildColourTable32();
// 16-bit form from the 32-bit one, 5-6-5 or (with bit 15 set) 5-5-5; does
// nothing when a 16-bit table already exists.
void buildColourTable16(bool fiveSixFive);
void discardColourTable();

// The colours the table is built from: 64 (the emphasis computed by the
// factors) or all 512; none gives back the master palette. The table that
// exists is rebuilt in its own form, between two frames.
void useTableColours(const std::vector<uint32_t>& colours);
