/*
 * Builds a dialog of captioned read-only boxes and fills them with the machine's current bank,
 * pattern and vector texts. Constant tables pair captions with control ids; the template lays out
 * its columns from them and the refresh writes through the same tables by index. Their order must
 * therefore match the arrays in BankPointers. The window procedure refreshes when the window gains
 * or loses activation or takes the focus.
 */
#include "tools/bank_pointers_view.h"

#include "cart/bank_pointers.h"
#include "tools/viewer_dialogs.h"

namespace {

struct Field {
  const char* caption;
  int id;
};

using namespace bankPointers;

const Field prgFields[] = {
    {"8000:", prg8000}, {"A000:", prgA000}, {"C000:", prgC000}, {"E000:", prgE000}};
const Field patternFields[] = {{"0000", pattern0000},     {"0400", pattern0000 + 1},
                               {"0800", pattern0000 + 2}, {"0C00", pattern0000 + 3},
                               {"1000", pattern0000 + 4}, {"1400", pattern0000 + 5},
                               {"1800", pattern0000 + 6}, {"1C00", pattern0000 + 7}};
const Field vectorFields[] = {{"NMI:", nmiVector}, {"Reset:", resetVector}, {"IRQ:", irqVector}};

// Layout in dialog units: rows of a caption and a read-only box.
constexpr int rowHeight = 14;
constexpr int captionWidth = 26;
constexpr int boxWidth = 50;
// Counting from 3000 keeps the captions clear of the field ids, which end at 1019.
constexpr int firstStaticId = 3000;  // the captions' own ids

// Adds a caption and a box per field, one row below the other. The id counter is passed by
// reference so that it runs on through the columns; y is a copy. The caption sits 2 units lower to
// centre its height of 8 on the box's 12.
template <size_t count>
void addColumn(DialogTemplate& form, const Field (&fields)[count], int x, int y, int& staticId) {
  for (const Field& field : fields) {
    form.controls.push_back(
        {staticId++, ControlKind::label, field.caption, x, y + 2, captionWidth, 8});
    form.controls.push_back(
        {field.id, ControlKind::readOnlyEdit, "", x + captionWidth, y, boxWidth, 12});
    y += rowHeight;
  }
}

// Both arguments share count, so a table and a text array of different lengths do not compile.
template <size_t count>
void fill(Dialog& dialog, const Field (&fields)[count],
          const std::array<std::string, count>& texts) {
  for (size_t i = 0; i < count; ++i) dialog.setText(fields[i].id, texts[i]);
}

}  // namespace

DialogTemplate bankPointersTemplate() {
  DialogTemplate form;
  form.number = 110;
  form.caption = "Pointers";
  form.width = 184;
  form.height = 140;
  int staticId = firstStaticId;
  addColumn(form, prgFields, 7, 7, staticId);
  // The vectors start below the four PRG rows and a gap of 8, at 7 + 56 + 8 = 71.
  addColumn(form, vectorFields, 7, 7 + 4 * rowHeight + 8, staticId);
  addColumn(form, patternFields, 100, 7, staticId);
  form.controls.push_back(
      {refreshBox, ControlKind::checkBox, "Refresh", 7, 7 + 8 * rowHeight + 4, 60, 10});
  return form;
}

void refreshBankPointers(Dialog& dialog) {
  const std::optional<BankPointers> pointers = readBankPointers();
  if (!pointers) return;
  fill(dialog, prgFields, pointers->prg);
  fill(dialog, patternFields, pointers->patterns);
  fill(dialog, vectorFields, pointers->vectors);
}

void bankPointersProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::activated:
    case DialogEventKind::deactivated:
    case DialogEventKind::setFocus:
      refreshBankPointers(dialog);
      break;
    default:
      break;
  }
}
