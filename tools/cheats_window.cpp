/*
 * Lists the image's cheats and lets the user add, change, delete and switch them. Each edit copies
 * the list in force, alters the copy and hands it to putList, which installs it, saves it and
 * redraws the window, so the dialog keeps no list of its own. Codes typed or taken from the memory
 * search window pass through the same decoding step, which also reports the outcome below the
 * fields.
 */
#include "tools/cheats_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell.h"
#include "cart/cheats.h"
#include "core/machine_interface.h"
#include "tools/memory_search.h"

namespace {

using namespace cheatsWindow;

std::string itemText(const Cheat& cheat) {
  std::string code = cheatCodeText(cheat);
  // Pads short codes to 12 characters so that the names line up in the monospaced list; longer
  // codes are not cut.
  if (code.size() < 12) code.resize(12, ' ');
  return std::string(cheat.enabled ? "[x] " : "[ ] ") + code + " " + cheat.name;
}

// Resetting the list loses its selection, so the caller passes the item to choose. An index
// outside the list, such as -1, chooses nothing and clears the Enabled box.
void showList(Dialog& dialog, int selected) {
  dialog.listReset(cheatsList);
  for (const Cheat& cheat : cheatList()) dialog.listAdd(cheatsList, itemText(cheat));
  if (selected >= 0 && selected < static_cast<int>(cheatList().size()))
    dialog.listSelect(cheatsList, selected);
  dialog.setChecked(enabledBox, selected >= 0 && selected < static_cast<int>(cheatList().size()) &&
                                    cheatList()[selected].enabled);
}

// The list in force and kept, then shown with that item chosen.
void putList(Dialog& dialog, std::vector<Cheat> list, int selected) {
  // The new list must be installed first, because saving and showing take no list and work from
  // the one in force.
  setCheats(std::move(list));
  saveImageCheats();
  showList(dialog, selected);
}

// What the code field holds, decoded; the field below says what it found.
bool decodedField(Dialog& dialog, Cheat& cheat) {
  std::string error;
  if (!decodeCheat(dialog.text(codeEdit), cheat, error)) {
    dialog.setText(decodedText, dialog.text(codeEdit).empty() ? "" : "Not a code: " + error);
    return false;
  }
  dialog.setText(decodedText, describeCheat(cheat));
  cheat.name = dialog.text(nameEdit);
  return true;
}

// Returns -1 for no selection and also for an index beyond the cheats in force, so callers can
// index cheatList() after one test for a negative value.
int selection(Dialog& dialog) {
  const int chosen = dialog.listSelection(cheatsList);
  return chosen >= 0 && chosen < static_cast<int>(cheatList().size()) ? chosen : -1;
}

void showChosen(Dialog& dialog) {
  const int chosen = selection(dialog);
  if (chosen < 0) return;
  const Cheat& cheat = cheatList()[chosen];
  dialog.setText(codeEdit, cheatCodeText(cheat));
  dialog.setText(nameEdit, cheat.name);
  dialog.setText(decodedText, describeCheat(cheat));
  dialog.setChecked(enabledBox, cheat.enabled);
}

void addCheatFromFields(Dialog& dialog) {
  if (!machineHasImage()) {
    dialog.setText(decodedText, "No image loaded: cheats belong to an image.");
    return;
  }
  Cheat cheat;
  if (!decodedField(dialog, cheat)) return;
  std::vector<Cheat> list = cheatList();
  list.push_back(cheat);
  // The old list is still in force while the arguments are evaluated, so its size is the new
  // cheat's index: with three cheats the new one is item 3.
  putList(dialog, std::move(list), static_cast<int>(cheatList().size()));
}

void changeChosen(Dialog& dialog) {
  const int chosen = selection(dialog);
  Cheat cheat;
  if (chosen < 0 || !decodedField(dialog, cheat)) return;
  std::vector<Cheat> list = cheatList();
  // The fields say nothing about whether the cheat is on, so the state of the one being replaced
  // is carried over.
  cheat.enabled = list[chosen].enabled;
  list[chosen] = cheat;
  putList(dialog, std::move(list), chosen);
}

void deleteChosen(Dialog& dialog) {
  const int chosen = selection(dialog);
  if (chosen < 0) return;
  std::vector<Cheat> list = cheatList();
  list.erase(list.begin() + chosen);
  // Selects the cheat that moves into the gap, or the new last one. Deleting item 2 of three gives
  // min(2, 1) = 1; deleting the only cheat gives -1, no selection.
  const int next = std::min(chosen, static_cast<int>(list.size()) - 1);
  putList(dialog, std::move(list), next);
}

void toggleChosen(Dialog& dialog) {
  const int chosen = selection(dialog);
  // The box means nothing without a cheat chosen.
  if (chosen < 0) return dialog.setChecked(enabledBox, false);
  std::vector<Cheat> list = cheatList();
  // Flips the stored state instead of reading the box, so a double click on the list can use the
  // same path; putList then sets the box to match.
  list[chosen].enabled = !list[chosen].enabled;
  putList(dialog, std::move(list), chosen);
}

// The match chosen in the memory search, with the byte it holds now, as a
// RAM cheat to add.
void takeSearchMatch(Dialog& dialog) {
  // The search window may not have been made yet, and then it counts as having no match chosen.
  Dialog* search = toolWindows[toolMemorySearch];
  const int match = search ? search->listSelection(searchResultList) : -1;
  if (match < 0) {
    dialog.setText(decodedText, "Choose a match in the Memory Search window first.");
    return;
  }
  const std::string line = search->listItemText(searchResultList, match);
  char* end = nullptr;
  // Reads the hexadecimal address at the start of the match's line and stops at the first
  // character that is not a digit of it. A line without one, or an address above $FFFF, leaves the
  // fields alone.
  const unsigned long address = std::strtoul(line.c_str(), &end, 16);
  if (end == line.c_str() || address > 0xFFFF) return;
  char code[16];
  // Address $75 holding $0A becomes "0075:0A", the ADDRESS:VALUE form that the decoder takes. The
  // byte is read now, not taken from the search result.
  std::snprintf(code, sizeof code, "%04lX:%02X", address,
                peekMemory(MemoryArea::cpu, static_cast<uint32_t>(address)));
  dialog.setText(codeEdit, code);
  dialog.setText(nameEdit, "Found at $" + std::string(code, 4));
  Cheat cheat;
  // Called for the description it writes; the cheat itself is dropped, and nothing joins the list
  // until Add is clicked.
  decodedField(dialog, cheat);
}

void command(Dialog& dialog, const DialogEvent& event) {
  switch (event.control) {
    case cheatsList:
      if (event.notification == Notification::doubleClick) return toggleChosen(dialog);
      return showChosen(dialog);
    case codeEdit: {
      // Decodes for the message alone, so the text below the fields follows the typing.
      Cheat cheat;
      decodedField(dialog, cheat);
      return;
    }
    case enabledBox:
      return toggleChosen(dialog);
    case addButton:
      return addCheatFromFields(dialog);
    case changeButton:
      return changeChosen(dialog);
    case deleteButton:
      return deleteChosen(dialog);
    case fromSearchButton:
      return takeSearchMatch(dialog);
    case closeButton:
      return dialog.hide();
    default:
      return;
  }
}

}  // namespace

DialogTemplate cheatsTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 140;
  form.caption = "Cheats";
  form.width = 280;
  form.height = 212;
  ControlTemplate code{codeEdit, edit, "", 40, 127, 90, 13};
  // Asks for a command event when the text changes, which command() answers by decoding the field.
  code.notifiesTextChanges = true;
  form.controls = {
      {cheatsList, monospaceList, "", 7, 7, 266, 96},
      {enabledBox, checkBox, "Enabled", 7, 108, 60, 10},
      {-1, label, "Code:", 7, 129, 32, 9},
      code,
      {-2, label, "Name:", 138, 129, 26, 9},
      {nameEdit, edit, "", 165, 127, 108, 13},
      {decodedText, label, "", 7, 145, 266, 18},
      {addButton, button, "Add", 7, 168, 50, 14},
      {changeButton, button, "Change", 61, 168, 50, 14},
      {deleteButton, button, "Delete", 115, 168, 50, 14},
      {fromSearchButton, button, "Add from Memory Search", 169, 168, 104, 14},
      {closeButton, defaultButton, "Close", 223, 190, 50, 14},
      {-3, label,
       "Codes: Game Genie (6 or 8 letters), Pro Action Replay (00AAAAVV), RAM "
       "ADDRESS:VALUE[:COMPARE]",
       7, 187, 210, 20},
  };
  return form;
}

void cheatsProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::setFocus:
    case DialogEventKind::shown:
      // The selection is read before showList resets the list, so the chosen cheat stays chosen
      // when the window is shown or focused again.
      showList(dialog, selection(dialog));
      break;
    case DialogEventKind::command:
      command(dialog, event);
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
