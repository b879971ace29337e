// The "Cheats" window: the loaded image's cheats with their enable boxes,
// added, changed and deleted by hand, a code field that says what it decodes
// to as it is typed, and a match of the memory search taken as a RAM cheat.
// Every change is in force at once and kept in cheats/NAME.cht.
#pragma once

#include "platform/platform.h"

namespace cheatsWindow {
enum Control {
  closeButton = 1,
  cheatsList = 1101,
  enabledBox = 1102,
  codeEdit = 1103,
  nameEdit = 1104,
  decodedText = 1105,
  addButton = 1106,
  changeButton = 1107,
  deleteButton = 1108,
  fromSearchButton = 1109,
};
}  // namespace cheatsWindow

DialogTemplate cheatsTemplate();
void cheatsProc(Dialog& dialog, const DialogEvent& event);
