#include "tools/name_table_viewer.h"

#include <cstdio>
#include <string>

#include "core/machine_state.h"
#include "ppu/ppu_pictures.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace nameTableViewer;

// The name table, tile and pixel under a point of the view (one picture pixel
// per screen pixel). The column between the tables and the row between them
// read as column or row -1 of the right-hand or lower tables.
std::string positionText(int x, int y) {
  int table = 0, column, row;
  if (x >= 256) {
    x -= 1;
    table |= 1;
    column = x / 8 - 32;
  } else {
    column = x / 8;
  }
  if (y >= 240) {
    y -= 1;
    table |= 2;
    row = y / 8 - 30;
  } else {
    row = y / 8;
  }
  char text[48];
  std::snprintf(text, sizeof text, "NT %d\t%dx%d\t%dx%d", table, row, column, y & 7, x & 7);
  return text;
}

void mouseMoved(Dialog& dialog, int x, int y) {
  const Rect view = dialog.controlRect(pictureView);
  if (contains(view, x, y))
    dialog.setText(positionLabel, positionText(x - view.left, y - view.top));
}

}  // namespace

DialogTemplate nameTableViewerTemplate() {
  // Geometry in pixels (placeInPixels): the picture is shown at its own size,
  // the label and the box below it.
  DialogTemplate form;
  form.number = 106;
  form.caption = "Name Table Viewer";
  form.width = nameTablePictureWidth + 14;
  form.height = nameTablePictureHeight + 36;
  form.controls = {
      {pictureView, ControlKind::pictureView, "", 7, 7, nameTablePictureWidth,
       nameTablePictureHeight},
      {positionLabel, ControlKind::label, "0:31.7", nameTablePictureWidth / 3 + 7,
       nameTablePictureHeight + 14, 150, 15},
      {refreshBox, ControlKind::checkBox, "Refresh", nameTablePictureWidth / 3 + 157,
       nameTablePictureHeight + 14, 100, 15},
  };
  return form;
}

void drawNameTableViewer(Dialog& dialog) {
  if (machine.imageLoaded)
    drawNameTables(dialog.pictureImage(pictureView, nameTablePictureWidth, nameTablePictureHeight));
  dialog.updatePicture(pictureView);
}

void nameTableViewerProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::created:
      placeInPixels(dialog, nameTableViewerTemplate());
      dialog.setChecked(refreshBox, true);
      dialog.pictureImage(pictureView, nameTablePictureWidth, nameTablePictureHeight);
      break;
    case DialogEventKind::shown:
      placeInPixels(dialog, nameTableViewerTemplate());
      for (const ControlTemplate& control : nameTableViewerTemplate().controls)
        dialog.showControl(control.id, true);
      break;
    case DialogEventKind::activated:
    case DialogEventKind::deactivated:
    case DialogEventKind::setFocus:
    case DialogEventKind::leftButtonDown:
    case DialogEventKind::user1:
      drawNameTableViewer(dialog);
      break;
    case DialogEventKind::mouseMove:
      mouseMoved(dialog, event.x, event.y);
      break;
    default:
      break;
  }
}
