/*
 * Builds 512 display pixels, indexed by emphasis * 64 + colour, in 32-bit or 16-bit form. The
 * 32-bit table is computed from the given colours or the master palette, and the 16-bit one is
 * packed from it. Each build sets its own pointer and clears the other. Given colours outlast a
 * discard and shape the next build.
 */
#include "ppu/colour_table.h"

#include <algorithm>

#include "ppu/video_output.h"

uint32_t* colourTable32 = nullptr;
uint16_t* colourTable16 = nullptr;

const uint32_t masterPalette[64] = {
    0x808080, 0x003DA6, 0x0012B0, 0x440096, 0xA1005E, 0xC70028, 0xBA0600, 0x8C1700,
    0x5C2F00, 0x104500, 0x054A00, 0x00472E, 0x004166, 0x000000, 0x050505, 0x050505,
    0xC7C7C7, 0x0077FF, 0x2155FF, 0x8237FA, 0xEB2FB5, 0xFF2950, 0xFF2200, 0xD63200,
    0xC46200, 0x358000, 0x058F00, 0x008A55, 0x0099CC, 0x212121, 0x090909, 0x090909,
    0xFFFFFF, 0x0FD7FF, 0x69A2FF, 0xD480FF, 0xFF45F3, 0xFF618B, 0xFF8833, 0xFF9C12,
    0xFABC20, 0x9FE30E, 0x2BF035, 0x0CF0A4, 0x05FBFF, 0x5E5E5E, 0x0D0D0D, 0x0D0D0D,
    0xFFFFFF, 0xA6FCFF, 0xB3ECFF, 0xDAABEB, 0xFFA8F9, 0xFFABB3, 0xFFD2B0, 0xFFEFA6,
    0xFFF79C, 0xD7E895, 0xA6EDAF, 0xA2F2DA, 0x99FFFC, 0xDDDDDD, 0x111111, 0x111111,
};

const double emphasisFactors[8][3] = {
    {1.0, 1.0, 1.0},       {1.239, 0.915, 0.743}, {0.794, 1.086, 0.882}, {1.019, 0.980, 0.653},
    {0.905, 1.026, 1.277}, {1.023, 0.908, 0.979}, {0.741, 0.987, 1.001}, {0.750, 0.750, 0.750},
};

namespace {

// Both forms live in fixed storage; the pointers say which one exists.
uint32_t table32Storage[512];
uint16_t table16Storage[512];
bool fiveSixFiveForm = true;

// 64 or 512 colours given in place of the master palette, or none.
std::vector<uint32_t> givenColours;

uint32_t baseColour(int emphasis, int colour) {
  if (givenColours.size() == 512) return givenColours[emphasis * 64 + colour];
  return givenColours.size() == 64 ? givenColours[colour] : masterPalette[colour];
}

uint32_t scaled(uint32_t channel, double factor) {
  // volatile keeps the product a rounded 64-bit double even where the
  // compiler could otherwise keep more precision.
  volatile double product = static_cast<double>(channel) * factor;
  // Factors above 1 can pass 255: 255 * 1.239 gives 315, which would spill into the neighbouring
  // channel if it were not capped.
  return std::min<uint32_t>(static_cast<uint32_t>(product), 255);
}

}  // namespace

void buildColourTable32() {
  colourTable16 = nullptr;
  for (int emphasis = 0; emphasis < 8; ++emphasis) {
    const double* factor = emphasisFactors[emphasis];
    for (int colour = 0; colour < 64; ++colour) {
      const uint32_t rgb = baseColour(emphasis, colour);
      uint32_t entry = rgb;
      // A set of 512 already holds its emphasized colours, so scaling would apply emphasis twice.
      // Otherwise 0x808080 under emphasis 1 becomes 0x9E755F.
      if (emphasis != 0 && givenColours.size() != 512) {
        entry = scaled(rgb >> 16, factor[0]) << 16 | scaled((rgb >> 8) & 0xFF, factor[1]) << 8 |
                scaled(rgb & 0xFF, factor[2]);
      }
      table32Storage[emphasis * 64 + colour] = entry;
    }
  }
  colourTable32 = table32Storage;
}

void buildColourTable16(bool fiveSixFive) {
  // An existing table stays even when the other 16-bit layout is asked for; the pointer must be
  // cleared first to change it.
  if (colourTable16) return;
  fiveSixFiveForm = fiveSixFive;
  if (!colourTable32) buildColourTable32();
  for (int i = 0; i < 512; ++i) {
    uint32_t rgb = colourTable32[i];
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The low bits of each channel are cut off: 0x0077FF becomes 0x03BF in 5-6-5 and 0x81DF in
    // 5-5-5.
    table16Storage[i] =
        static_cast<uint16_t>(fiveSixFive ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                          : 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
  }
  // Cleared only now, because the loop reads through it.
  colourTable32 = nullptr;
  colourTable16 = table16Storage;
}

void discardColourTable() {
  colourTable32 = nullptr;
  colourTable16 = nullptr;
}

void useTableColours(const std::vector<uint32_t>& colours) {
  // Any size other than 64 or 512 counts as none. With no table in existence the colours are only
  // stored.
  givenColours = colours.size() == 64 || colours.size() == 512 ? colours : std::vector<uint32_t>{};
  if (colourTable32) {
    buildColourTable32();
  } else if (colourTable16) {
    // Without this the builder would return at once. The 32-bit pointer is null here too, so the
    // builder recomputes that table from the new colours before packing.
    colourTable16 = nullptr;
    buildColourTable16(fiveSixFiveForm);
  }
}
