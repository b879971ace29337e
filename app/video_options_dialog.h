// The "Video Options" tool window (dialog 119): the 8-line crop of NTSC
// pictures and the right-hand clip, applied on OK together with the window size.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace videoOptions {
enum Control {
  okButton = 1,
  cancelButton = 2,
  showAllLinesBox = 1015,
  clipRight8Box = 1016,
};
}  // namespace videoOptions

DialogTemplate videoOptionsTemplate();
void videoOptionsProc(Dialog& dialog, const DialogEvent& event);
