// The "Options" tool window (dialog 124): run in background, never hold
// opposite directions, sound, and the .nes file association.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace optionsDialog {
enum Control {
  okButton = 1,
  cancelButton = 2,
  removeAssociationsButton = 1025,
  associateButton = 1026,
  runInBackgroundBox = 1027,
  neverHoldOppositeBox = 1028,
  enableSoundBox = 1029,
};
}  // namespace optionsDialog

DialogTemplate optionsTemplate();
void optionsProc(Dialog& dialog, const DialogEvent& event);
