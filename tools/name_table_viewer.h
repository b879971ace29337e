// The name-table viewer (dialog 106): the four name tables in a 2 x 2 grid
// with their attribute colours, and the tile and pixel under the mouse;
// besides, the screen's window onto them outlined, and the picture taken as
// the beam reaches a chosen line, so splits show as the game has them there.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace nameTableViewer {
enum Control {
  pictureView = 1012,
  positionLabel = 1000,
  refreshBox = 1017,
  scrollBox = 2420,  // outline the scroll window
  lineBox = 2421,    // take the picture at the line of lineEdit
  lineEdit = 2422,
};
}  // namespace nameTableViewer

DialogTemplate nameTableViewerTemplate();
void nameTableViewerProc(Dialog& dialog, const DialogEvent& event);
// Redraws the picture when an image is loaded, and shows it in any case.
void drawNameTableViewer(Dialog& dialog);
