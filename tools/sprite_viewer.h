// The sprite viewer (dialog 108): the four bytes of the sprite chosen in the list.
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
  yCaption = 3000,  // static texts
  xCaption,
  tileCaption,
  miscCaption,
};
}  // namespace spriteViewer

DialogTemplate spriteViewerTemplate();
void spriteViewerProc(Dialog& dialog, const DialogEvent& event);
// The chosen sprite's bytes as sprite RAM holds them now; nothing without a choice.
void showChosenSprite(Dialog& dialog);
