// The "Lua Script" window: the script file (typed, browsed for or one of
// the last ten), Run / Stop / Restart, what the script is doing, and an
// output pane with its print output and errors.
#pragma once

#include "platform/platform.h"

namespace scriptWindow {
enum Control {
  closeButton = 1,
  pathEdit = 1201,
  browseButton = 1202,
  recentList = 1203,
  runButton = 1204,
  stopButton = 1205,
  restartButton = 1206,
  statusText = 1207,
  outputList = 1208,
  clearButton = 1209,
};
}  // namespace scriptWindow

DialogTemplate scriptWindowTemplate();
void scriptWindowProc(Dialog& dialog, const DialogEvent& event);
