/*
 * Lets the user assign keys to the pad buttons in four modes. Edits go to workingKeyMap, a copy of
 * the live keyMap, and reach the live map only through commit. Showing or hiding the window loads
 * the copy afresh, which is how Cancel and closing discard edits.
 */
#include "app/pad_dialog.h"

#include <cstring>

#include "input/pads.h"

namespace {

using namespace padInput;

// These values are the column numbers of the key maps, so their order can't change alone; keyBoxes
// has a separate order for capturing.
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

// Indexed by mode, then button. Both memcpy calls rely on keyMap having the same size and layout.
uint8_t workingKeyMap[4][8] = {};

int keyBoxIndex(int control) {
  for (int i = 0; i < 8; ++i)
    if (keyBoxes[i].control == control) return i;
  return -1;
}

void refreshNames(Dialog& dialog) {
  // The mask keeps the row within the four modes.
  const int mode = dialog.listSelection(modeList) & 3;
  for (const KeyBox& box : keyBoxes)
    dialog.setText(box.control, keyNames[workingKeyMap[mode][box.button]]);
}

// Every show and hide starts over from the pads' own key sets in mode 1.
void startOver(Dialog& dialog) {
  // Without the reset, each show and hide would add the four modes again. The selection and the
  // copied keys must both be in place before refreshNames reads them.
  dialog.listReset(modeList);
  for (const char* mode : {"Mode 1", "Mode 2", "Mode 3", "Mode 4"}) dialog.listAdd(modeList, mode);
  dialog.listSelect(modeList, 0);
  std::memcpy(workingKeyMap, keyMap, sizeof workingKeyMap);
  refreshNames(dialog);
}

void commit() { std::memcpy(keyMap, workingKeyMap, sizeof keyMap); }

void keyPressed(Dialog& dialog, const DialogEvent& event) {
  // An event with control 0 stores the keys but, unlike OK, leaves the window open.
  if (event.control == 0) {
    commit();
    return;
  }
  const int index = keyBoxIndex(event.control);
  if (index < 0) return;
  captureKey(workingKeyMap, dialog.listSelection(modeList), keyBoxes[index].button);
  refreshNames(dialog);
  // The modulo wraps from the last box to the first: after A, index 7, comes (7 + 1) % 8 = 0, Up.
  dialog.focusControl(keyBoxes[(index + 1) % 8].control);
}

void command(Dialog& dialog, const DialogEvent& event) {
  switch (event.control) {
    case okButton:
      // Must come before hide, because the hidden event overwrites the working copy with keyMap.
      commit();
      dialog.hide();
      break;
    case cancelButton:
      dialog.hide();
      break;
    case modeList:
      // Switching modes only redraws the names; edits made in the other modes stay in the working
      // copy.
      if (event.notification == Notification::selectionChange) refreshNames(dialog);
      break;
    default:
      break;
  }
}

}  // namespace

// A pad lying on the table: the cross at the left, Select and Start in the
// middle, B and A at the right. The boxes are wide enough for the longest key
// names ("Enter (Numpad)").
DialogTemplate padInputTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 117;
  form.caption = "Pad Input";
  form.width = 364;
  form.height = 101;
  auto keyBox = [](int id, int x, int y) {
    return ControlTemplate{id, readOnlyEdit, "", x, y, 46, 13, false, true};
  };
  auto caption = [](int id, const char* text, int x, int y) {
    return ControlTemplate{id, label, text, x, y, 46, 8, false, true};
  };
  // Captions stand 15 units below their boxes, at y 58 under 43; the four boxes of the cross have
  // none.
  form.controls = {
      {modeList, dropDownList, "", 7, 7, 146, 50},
      {-5, label, "Click a box, then press the keys one after another", 161, 9, 196, 8},
      keyBox(upBox, 55, 28),
      keyBox(leftBox, 7, 43),
      keyBox(rightBox, 103, 43),
      keyBox(downBox, 55, 58),
      keyBox(selectBox, 157, 43),
      keyBox(startBox, 207, 43),
      keyBox(bBox, 261, 43),
      keyBox(aBox, 311, 43),
      caption(-1, "Select", 157, 58),
      caption(-2, "Start", 207, 58),
      caption(-3, "B", 261, 58),
      caption(-4, "A", 311, 58),
      {cancelButton, button, "Cancel", 7, 80, 50, 14},
      {okButton, defaultButton, "OK", 307, 80, 50, 14},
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
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
