#include "tools/sprite_viewer.h"

#include <cstdio>
#include <string>

#include "ppu/ppu_state.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace spriteViewer;

constexpr int spriteCount = 64;

// The list holds "0" to "63" and nothing is chosen.
void refillList(Dialog& dialog) {
  dialog.listReset(spriteList);
  for (int sprite = 0; sprite < spriteCount; ++sprite)
    dialog.listAdd(spriteList, std::to_string(sprite));
}

std::string hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace

DialogTemplate spriteViewerTemplate() {
  DialogTemplate form;
  form.number = 108;
  form.caption = "Sprite Viewer";
  form.width = 120;
  form.height = 112;
  form.controls = {
      {spriteList, ControlKind::dropDownList, "", 50, 7, 50, 120},
      {yCaption, ControlKind::label, "Y-Axis:", 7, 28, 40, 8},
      {yEdit, ControlKind::edit, "", 50, 26, 50, 12},
      {xCaption, ControlKind::label, "X-Axis:", 7, 44, 40, 8},
      {xEdit, ControlKind::edit, "", 50, 42, 50, 12},
      {tileCaption, ControlKind::label, "Tile #:", 7, 60, 40, 8},
      {tileEdit, ControlKind::edit, "", 50, 58, 50, 12},
      {miscCaption, ControlKind::label, "Misc:", 7, 76, 40, 8},
      {attributesEdit, ControlKind::edit, "", 50, 74, 50, 12},
      {refreshBox, ControlKind::checkBox, "Refresh", 7, 94, 60, 10},
  };
  return form;
}

void showChosenSprite(Dialog& dialog) {
  int sprite = dialog.listSelection(spriteList);
  if (sprite < 0 || sprite >= spriteCount) return;
  const uint8_t* bytes = ppu.spriteRam + sprite * 4;
  dialog.setText(yEdit, hex(bytes[0]));
  dialog.setText(tileEdit, hex(bytes[1]));
  dialog.setText(attributesEdit, hex(bytes[2]));
  dialog.setText(xEdit, hex(bytes[3]));
}

void spriteViewerProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::shown:
    case DialogEventKind::hidden:
      refillList(dialog);
      break;
    case DialogEventKind::command:
      if (event.control == spriteList && event.notification == Notification::selectionChange)
        showChosenSprite(dialog);
      break;
    default:
      break;
  }
}
