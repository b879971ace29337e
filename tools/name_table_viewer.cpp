#include "tools/name_table_viewer.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "core/beam_position.h"
#include "core/front_end.h"
#include "core/machine_interface.h"
#include "core/machine_observers.h"
#include "ppu/ppu_pictures.h"
#include "ppu/ppu_state.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace nameTableViewer;

constexpr uint8_t windowColour = 0x16;  // the scroll window's outline, a master colour

// The picture taken at a line: the CPU observer that watches for the line,
// and the frame it was last taken in.
struct Capture {
  int observer = 0;
  int line = 0;
  int64_t frame = -1;
};
Capture capture;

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

// The screen's window, from the scroll in the PPU's address `v` as the line
// `line` begins: the window's top lies that many lines above.
void outlineWindow(Dialog& dialog, uint16_t v, int line) {
  const int x = (((v & 0x1F) << 3) | ppu.fineX) + ((v >> 10) & 1) * 256;
  const int y = ((v >> 5) & 0x1F) * 8 + ((v >> 12) & 7) + ((v >> 11) & 1) * 240 - line;
  outlineScreenWindow(
      dialog.pictureImage(pictureView, nameTablePictureWidth, nameTablePictureHeight), x, y,
      windowColour);
}

void drawPicture(Dialog& dialog, uint16_t v, int line) {
  drawNameTables(dialog.pictureImage(pictureView, nameTablePictureWidth, nameTablePictureHeight));
  if (dialog.checked(scrollBox)) outlineWindow(dialog, v, line);
}

// Before the first instruction on the chosen line, once a frame.
bool instructionSeen(void* context, CpuAccess, uint16_t, uint8_t) {
  if (beamPosition().scanline != capture.line || frameCounts.frames == capture.frame) return false;
  capture.frame = frameCounts.frames;
  Dialog& dialog = *static_cast<Dialog*>(context);
  drawPicture(dialog, ppu.vramAddress, capture.line);
  return false;
}

void stopCapture() {
  removeCpuObserver(capture.observer);
  capture.observer = 0;
}

// The line box and edit decide whether the picture is taken at a line.
void followLineChoice(Dialog& dialog) {
  stopCapture();
  if (!dialog.checked(lineBox) || !dialog.isVisible()) return;
  const std::string text = dialog.text(lineEdit);
  int line = -1;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), line);
  const int lastLine = frameLines() - 1;
  if (text.empty() || problem != std::errc() || end != text.data() + text.size() || line < 0 ||
      line > lastLine) {
    dialog.setChecked(lineBox, false);
    showBox("The line must be a number from 0 to " + std::to_string(lastLine) + ".");
    return;
  }
  capture = Capture{0, line, -1};
  capture.observer =
      addCpuObserver(CpuObserver{accessExecute, 0x0000, 0xFFFF, instructionSeen, &dialog});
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
      {scrollBox, ControlKind::checkBox, "Scroll", 7, nameTablePictureHeight + 14, 66, 15},
      {lineBox, ControlKind::checkBox, "Line", 76, nameTablePictureHeight + 14, 52, 15},
      {lineEdit, ControlKind::edit, "0", 128, nameTablePictureHeight + 12, 44, 19},
  };
  return form;
}

void drawNameTableViewer(Dialog& dialog) {
  // A picture taken at a line stays until the beam comes there again.
  if (machineHasImage() && !capture.observer) drawPicture(dialog, ppu.tempAddress, 0);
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
      followLineChoice(dialog);
      break;
    case DialogEventKind::hidden:
    case DialogEventKind::destroy:
      stopCapture();
      break;
    case DialogEventKind::command:
      if (event.control == lineBox) followLineChoice(dialog);
      if (event.control == scrollBox) drawNameTableViewer(dialog);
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
