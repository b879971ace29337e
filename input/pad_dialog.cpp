/*
 * Edits the pads' keys through a working copy. When the window is shown or hidden, startOver loads
 * workingKeyMap from keyMap; a captured key changes the copy alone, and commit writes it back.
 * padInputProc passes the window's events to command or keyPressed, and refreshNames updates the
 * boxes after a change of mode or key. The control numbers tie the template to these handlers.
 */
#include "input/pad_dialog.h"

#include <cstring>

#include "input/pads.h"

namespace {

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
  selectLabel = 1020,
  startLabel = 1021,
  bLabel = 1022,
  aLabel = 1023,
  hintLabel = 1024,
};

// These values are the second index of the key maps, from A at 0 to Right at 7, so their order
// must stay that of keyMap.
enum Button {
  buttonA,
  buttonB,
  buttonSelect,
  buttonStart,
  buttonUp,
  buttonDown,
  buttonLeft,
  buttonRight
};

struct KeyBox {
  int control;
  int button;
};

// In capture order: after a key, the focus moves to the next box.
constexpr KeyBox keyBoxes[8] = {
    {upBox, buttonUp},       {downBox, buttonDown},     {leftBox, buttonLeft},
    {rightBox, buttonRight}, {selectBox, buttonSelect}, {startBox, buttonStart},
    {bBox, buttonB},         {aBox, buttonA},
};

uint8_t workingKeyMap[4][8] = {};

int keyBoxIndex(int control) {
  for (int i = 0; i < 8; ++i)
    if (keyBoxes[i].control == control) return i;
  return -1;
}

void refreshNames(Dialog& dialog) {
  // The mask keeps the row within 0 to 3, the four modes of the map.
  const int mode = dialog.listSelection(modeList) & 3;
  for (const KeyBox& box : keyBoxes)
    dialog.setText(box.control, keyNames[workingKeyMap[mode][box.button]]);
}

// Every show and hide starts over from the pads' own key sets in mode 1.
void startOver(Dialog& dialog) {
  dialog.listReset(modeList);
  for (const char* mode : {"Mode 1", "Mode 2", "Mode 3", "Mode 4"}) dialog.listAdd(modeList, mode);
  dialog.listSelect(modeList, 0);
  std::memcpy(workingKeyMap, keyMap, sizeof workingKeyMap);
  refreshNames(dialog);
}

void commit() { std::memcpy(keyMap, workingKeyMap, sizeof keyMap); }

void keyPressed(Dialog& dialog, const DialogEvent& event) {
  // An event with control 0 commits the copy and leaves the window open.
  if (event.control == 0) {
    commit();
    return;
  }
  const int index = keyBoxIndex(event.control);
  // A key that arrives for a control other than a key box, such as the mode list, changes nothing.
  if (index < 0) return;
  captureKey(workingKeyMap, dialog.listSelection(modeList), keyBoxes[index].button);
  refreshNames(dialog);
  // From Up, box 0, the focus goes to Down, box 1; from A, box 7, (7 + 1) % 8 brings it back to
  // Up.
  dialog.focusControl(keyBoxes[(index + 1) % 8].control);
}

void command(Dialog& dialog, const DialogEvent& event) {
  switch (event.control) {
    case okButton:
      // The commit must come before the hide: the hidden event reloads the copy from keyMap, and
      // the edits would be gone if that ran first.
      commit();
      dialog.hide();
      break;
    case cancelButton:
      dialog.hide();
      break;
    case modeList:
      // The copy holds all four modes, so a switch only shows another row and keeps the keys
      // entered so far.
      if (event.notification == Notification::selectionChange) refreshNames(dialog);
      break;
    default:
      break;
  }
}

}  // namespace

DialogTemplate padInputTemplate() {
  DialogTemplate form;
  form.number = 117;
  form.caption = "Pad Input";
  form.width = 178;
  form.height = 109;
  auto keyBox = [](int id, int x, int y, int width, int height) {
    return ControlTemplate{id, ControlKind::readOnlyEdit, "", x, y, width, height, false, true};
  };
  auto caption = [](int id, const char* text, int x, int y, int width) {
    return ControlTemplate{id, ControlKind::label, text, x, y, width, 8, false, true};
  };
  form.controls = {
      {okButton, ControlKind::defaultButton, "OK", 121, 88, 50, 14},
      {cancelButton, ControlKind::button, "Cancel", 7, 88, 50, 14},
      {modeList, ControlKind::dropDownList, "", 7, 7, 164, 50},
      keyBox(upBox, 23, 28, 23, 13),
      keyBox(leftBox, 7, 42, 23, 13),
      keyBox(rightBox, 40, 41, 23, 13),
      keyBox(downBox, 23, 55, 23, 13),
      keyBox(selectBox, 67, 45, 25, 12),
      keyBox(startBox, 95, 45, 25, 12),
      keyBox(bBox, 130, 43, 18, 16),
      keyBox(aBox, 153, 43, 18, 16),
      caption(selectLabel, "Select", 67, 59, 25),
      caption(startLabel, "Start", 95, 59, 25),
      caption(bLabel, "B", 130, 61, 18),
      caption(aLabel, "A", 153, 61, 18),
      caption(hintLabel, "Click a box, then press the keys", 60, 27, 111),
  };
  return form;
}

void padInputProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::shown:
    case DialogEventKind::hidden:
      startOver(dialog);
      break;
    case DialogEventKind::command:
      command(dialog, event);
      break;
    case DialogEventKind::keyDown:
      keyPressed(dialog, event);
      break;
    // Closing acts like Cancel: nothing is committed, and the hidden event then discards the
    // edits.
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
