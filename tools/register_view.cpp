/*
 * Shows the PPU registers as decoded text in four framed groups. The groups table is the single
 * source for both halves: registerViewTemplate turns it into controls, and refreshRegisterView
 * walks it again to write the values under the same ids. Decoding is left to decodeRegisters,
 * whose result is picked apart through the member pointers in the table. A new value therefore
 * needs a control id, a member of RegisterFields and one table entry, with no change to the loops.
 */
#include "tools/register_view.h"

#include <string>
#include <vector>

#include "ppu/ppu_state.h"
#include "ppu/register_fields.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace registerView;

// One row of a group. The member pointer says which text of a RegisterFields belongs to the
// control id, so a refresh needs no switch over the fields.
struct Field {
  const char* caption;
  int id;
  std::string RegisterFields::*value;
  const char* initial;  // shown until the first refresh
};

// A frame with its top left corner in dialog units. Its height follows from the number of fields,
// but its place does not, so a longer group may need those below it moved.
struct Group {
  const char* caption;
  int x, y;
  std::vector<Field> fields;
};

// clang-format off
const Group groups[] = {
    {"$2000", 7, 7, {
        {"NMI on VBlank:", nmiOnVblank, &RegisterFields::nmiOnVblank, "False"},
        {"Sprite Size:", spriteSize, &RegisterFields::spriteSize, "8x16"},
        {"Background Tileset:", backgroundTileset, &RegisterFields::backgroundTileset, "0"},
        {"Sprite Tileset:", spriteTileset, &RegisterFields::spriteTileset, "0"},
        {"PPU Address Increase:", addressIncrease, &RegisterFields::addressIncrease, "32"},
        {"NameTable:", nameTable, &RegisterFields::nameTable, "3"}}},
    {"$2001", 160, 7, {
        {"Colour Intensity:", colourIntensity, &RegisterFields::colourIntensity, "BGR"},
        {"Sprite Visibe: ", spritesVisible, &RegisterFields::spritesVisible, "False"},
        {"Background Visible:", backgroundVisible, &RegisterFields::backgroundVisible, "False"},
        {"Sprite Cliping:", spriteClipping, &RegisterFields::spriteClipping, "False"},
        {"Background Clipping:", backgroundClipping, &RegisterFields::backgroundClipping, "False"},
        {"Monochrome Mode:", monochrome, &RegisterFields::monochrome, "False"}}},
    {"$2002", 7, 87, {
        {"In VBlank:", inVblank, &RegisterFields::inVblank, "False"},
        {"Sprite #0 Hit:", spriteZeroHit, &RegisterFields::spriteZeroHit, "False"},
        {"Sprite Overflow:", spriteOverflow, &RegisterFields::spriteOverflow, "False"}}},
    {"$Misc", 160, 87, {
        {"SprRam Addr ($2003):", oamAddress, &RegisterFields::oamAddress, "FF"},
        {"2005/6 Write:", writeToggle, &RegisterFields::writeToggle, "First"},
        {"PPU Temp / Addr:", addresses, &RegisterFields::addresses, "FFFF / FFFF"}}},
};
// clang-format on

// Layout in dialog units: a group's rows, its caption and value columns.
constexpr int groupWidth = 146;
// Across, 5 + 88 + 50 = 143 units fit the group's width of 146.
constexpr int rowHeight = 10;
constexpr int captionWidth = 88;
constexpr int valueWidth = 50;

// Static texts and group boxes take ids of their own from here on.
constexpr int firstStaticId = 3000;

}  // namespace

DialogTemplate registerViewTemplate() {
  DialogTemplate form;
  form.number = 107;
  form.caption = "Register Info";
  form.width = 313;
  form.height = 154;
  // Counts up for frames and captions, which are never written again. The value ids must stay
  // outside this run, because refreshRegisterView finds its labels by id.
  int staticId = firstStaticId;
  for (const Group& group : groups) {
    const int rows = static_cast<int>(group.fields.size());
    // Six rows make a frame of 74 units, from 7 to 81, which clears the lower groups at 87. Three
    // rows there end at 131, above the Refresh box at 137.
    form.controls.push_back({staticId++, ControlKind::groupBox, group.caption, group.x, group.y,
                             groupWidth, 14 + rows * rowHeight});
    for (int row = 0; row < rows; ++row) {
      const Field& field = group.fields[row];
      // The first row starts 11 units down to leave room for the frame's caption.
      const int y = group.y + 11 + row * rowHeight;
      form.controls.push_back(
          {staticId++, ControlKind::label, field.caption, group.x + 5, y, captionWidth, 8});
      form.controls.push_back({field.id, ControlKind::label, field.initial,
                               group.x + 5 + captionWidth, y, valueWidth, 8});
    }
  }
  form.controls.push_back({refreshBox, ControlKind::checkBox, "Refresh", 7, 137, 60, 10});
  return form;
}

void refreshRegisterView(Dialog& dialog) {
  // Decoded once per refresh, so all the texts come from the same decoding of the PPU's state.
  const RegisterFields fields = decodeRegisters(ppu);
  for (const Group& group : groups)
    for (const Field& field : group.fields) dialog.setText(field.id, fields.*field.value);
}

void registerViewProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  // The values are refreshed when the window gains or loses activation, takes the focus or
  // receives user1; the other events leave the texts as they are.
  switch (event.kind) {
    case DialogEventKind::activated:
    case DialogEventKind::deactivated:
    case DialogEventKind::setFocus:
    case DialogEventKind::user1:
      refreshRegisterView(dialog);
      break;
    default:
      break;
  }
}
