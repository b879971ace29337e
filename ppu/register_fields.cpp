/*
 * Turns the raw register bytes of the PpuState it is given into text, one string per field,
 * without changing that state. Bits are tested in place, and the two small helpers do the wording.
 */
#include "ppu/register_fields.h"

#include <cstdio>

namespace {

std::string yesNo(bool on) { return on ? "True" : "False"; }

// The format must take exactly one unsigned value; text beyond 15 characters is cut off.
std::string hex(unsigned value, const char* format = "%X") {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

RegisterFields decodeRegisters(const PpuState& state) {
  const uint8_t control = state.control;
  const uint8_t mask = state.mask;
  RegisterFields fields;
  fields.nmiOnVblank = yesNo(control & 0x80);
  fields.spriteSize = (control & 0x20) ? "8x16" : "8x8";
  fields.backgroundTileset = (control & 0x10) ? "1" : "0";
  fields.spriteTileset = (control & 0x08) ? "1" : "0";
  fields.addressIncrease = (control & 0x04) ? "32" : "1";
  fields.nameTable = std::to_string(control & 3);

  // The order is blue, green, red, from bit 7 down: mask 0xA0 gives B_R.
  fields.colourIntensity = {(mask & 0x80) ? 'B' : '_', (mask & 0x40) ? 'G' : '_',
                            (mask & 0x20) ? 'R' : '_'};
  fields.spritesVisible = yesNo(mask & 0x10);
  fields.backgroundVisible = yesNo(mask & 0x08);
  // Both clipping bits are inverted: a mask of 0 reports True for each.
  fields.spriteClipping = yesNo(!(mask & 0x04));
  fields.backgroundClipping = yesNo(!(mask & 0x02));
  fields.monochrome = yesNo(mask & 0x01);

  fields.inVblank = yesNo(state.vblankFlag);
  fields.spriteZeroHit = yesNo(state.spriteZeroHit);
  fields.spriteOverflow = yesNo(state.spriteOverflow);

  fields.oamAddress = hex(state.oamAddress);
  fields.writeToggle = state.writeToggle ? "Second" : "First";
  fields.addresses = hex(state.tempAddress, "%04X") + " / " + hex(state.vramAddress, "%04X");
  return fields;
}
