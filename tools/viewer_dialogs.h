// What the viewer windows share: closing by Cancel, Esc or the close box, and
// placing a layout given in pixels.
#pragma once

#include <string>

#include "platform/platform.h"

// Cancel (also the Esc key) or the close box: the viewers hide then.
inline bool asksToClose(const DialogEvent& event) {
  return event.kind == DialogEventKind::close ||
         (event.kind == DialogEventKind::command && event.control == 2);
}

// A control of a template whose geometry is in pixels of the client area.
inline Rect pixelRect(const ControlTemplate& control) {
  return Rect{control.x, control.y, control.x + control.width, control.y + control.height};
}

// Windows whose pictures have fixed pixel sizes keep their template's geometry
// in pixels (the dialog's size is its client area) and place it themselves.
inline void placeInPixels(Dialog& dialog, const DialogTemplate& layout) {
  dialog.setClientSize(layout.width, layout.height);
  for (const ControlTemplate& control : layout.controls)
    dialog.moveControl(control.id, pixelRect(control));
}

inline bool contains(const Rect& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
