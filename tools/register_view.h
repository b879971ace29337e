// The register view (dialog 107, "Register Info"): the PPU's registers and
// latches decoded into fields.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace registerView {
enum Control {
  nmiOnVblank = 1015,
  spriteSize = 1016,
  backgroundTileset = 1017,
  spriteTileset = 1018,
  addressIncrease = 1019,
  nameTable = 1020,
  colourIntensity = 1021,
  spritesVisible = 1022,
  refreshBox = 1023,
  backgroundVisible = 1027,
  spriteClipping = 1028,
  backgroundClipping = 1029,
  monochrome = 1030,
  inVblank = 1031,
  spriteZeroHit = 1032,
  spriteOverflow = 1033,
  oamAddress = 1034,
  addresses = 1035,
  writeToggle = 1036,
};
}  // namespace registerView

DialogTemplate registerViewTemplate();
void registerViewProc(Dialog& dialog, const DialogEvent& event);
// Every field from the PPU as it is now.
void refreshRegisterView(Dialog& dialog);
