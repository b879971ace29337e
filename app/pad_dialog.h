// The "Pad Input" tool window (dialog 117): the keys of the four input modes.
// A mode is chosen in the list; clicking a box and pressing a key assigns that
// key and moves to the next box, so eight presses enter a whole mode. The
// window works on a copy of the key sets, which OK makes the pads' own.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace padInput {
enum Control {
  okButton = 1,
  cancelButton = 2,
  modeList = 1003,
  upBox = 1005,
  leftBox = 1006,
  rightBox = 1007,
  downBox = 1008,
  selectBox = 1009,
  startBox = 1010,
  bBox = 1011,
  aBox = 1012,
};
}  // namespace padInput

DialogTemplate padInputTemplate();
void padInputProc(Dialog& dialog, const DialogEvent& event);
