// The name-table viewer (dialog 106): the four name tables in a 2 x 2 grid
// with their attribute colours, and the tile and pixel under the mouse.
#pragma once

#include "platform/platform.h"

constexpr int nameTableViewerRefreshBox = 1017;

DialogTemplate nameTableViewerTemplate();
void nameTableViewerProc(Dialog& dialog, const DialogEvent& event);
// Redraws the picture when an image is loaded, and shows it in any case.
void drawNameTableViewer(Dialog& dialog);
