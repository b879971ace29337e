// The sprite viewer (dialog 108): the four bytes of the sprite chosen in the list.
#pragma once

#include "platform/platform.h"

constexpr int spriteViewerRefreshBox = 1010;

DialogTemplate spriteViewerTemplate();
void spriteViewerProc(Dialog& dialog, const DialogEvent& event);
// The chosen sprite's bytes as sprite RAM holds them now; nothing without a choice.
void showChosenSprite(Dialog& dialog);
