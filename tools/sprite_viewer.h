// The sprite viewer (dialog 108): the four bytes of the sprite chosen in the
// list; beside them every sprite drawn in its palette (8 x 8 or 8 x 16), the
// screen with each sprite where it lies, outlined, and their fields.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace spriteViewer {
enum Control {
  spriteList = 1009,
  yEdit = 1005,
  tileEdit = 1006,
  attributesEdit = 1007,
  xEdit = 1008,
  refreshBox = 1010,
  spritesView = 2401,  // the 64 sprites, 8 to a row
  screenView = 2402,   // the screen with the sprites where they lie
  fieldList = 2403,    // a line per sprite
  pointed = 2404,      // the sprite under the mouse
  yCaption = 3000,     // static texts
  xCaption,
  tileCaption,
  miscCaption,
};
}  // namespace spriteViewer

// Each sprite's cell in the sprites view, and the views' scale.
constexpr int spriteCellWidth = 9, spriteCellHeight = 17;
constexpr int spriteViewZoom = 2;

DialogTemplate spriteViewerTemplate();
void spriteViewerProc(Dialog& dialog, const DialogEvent& event);
// The chosen sprite's bytes as sprite RAM holds them now; nothing without a choice.
void showChosenSprite(Dialog& dialog);
// The pictures and the fields, and the chosen sprite's bytes.
void drawSpriteViewer(Dialog& dialog);
