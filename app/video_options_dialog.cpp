/*
 * Lays out a two-checkbox dialog and handles its events: the boxes are filled from the live
 * settings on showing, and their ticks stay in the dialog until OK copies them back.
 */
#include "app/video_options_dialog.h"

#include "ppu/video_options.h"

namespace {

using namespace videoOptions;

void apply(Dialog& dialog) {
  clipRight8 = dialog.checked(clipRight8Box);
  showAllLines = dialog.checked(showAllLinesBox);
  // Comes after the assignments, so a line count taken from showAllLines is already the new one.
  setWindowSize(windowScale, shownLines());
}

}  // namespace

DialogTemplate videoOptionsTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 119;
  form.caption = "Video Options";
  form.width = 206;
  form.height = 62;
  form.controls = {
      {showAllLinesBox, checkBox, "Show Top and bottom 8 lines on NTSC mode", 7, 7, 192, 10},
      {clipRight8Box, checkBox, "Also clip right 8 pixels during BG Clipping", 7, 21, 192, 10},
      {okButton, defaultButton, "OK", 95, 41, 50, 14},
      {cancelButton, button, "Cancel", 149, 41, 50, 14},
  };
  return form;
}

void videoOptionsProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::shown:
      // Overwrites ticks left over from a cancelled visit.
      dialog.setChecked(showAllLinesBox, showAllLines);
      dialog.setChecked(clipRight8Box, clipRight8);
      break;
    case DialogEventKind::close:
      // Hides without apply, so closing discards edits just as Cancel does.
      dialog.hide();
      break;
    case DialogEventKind::command:
      // A click on a checkbox matches neither test and changes no setting.
      if (event.control == okButton) apply(dialog);
      if (event.control == okButton || event.control == cancelButton) dialog.hide();
      break;
    default:
      break;
  }
}
