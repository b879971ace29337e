/*
 * Lays out a dialog of header fields and fills it from the shared imageInfo, which the clicks also
 * change. The rows table drives the layout, while refresh writes the values by control id, so the
 * two meet only in those ids. A click travels from imageInformationProc to clicked, which alters a
 * flag in imageInfo and then calls refresh to show it. The dialog keeps no state of its own: its
 * values are blank until the first setFocus event, and a change made to imageInfo elsewhere
 * appears at the next refresh.
 */
#include "tools/image_information.h"

#include <cstdio>
#include <string>

#include "cart/image.h"
#include "cart/image_source.h"

namespace {

using namespace imageInformation;

// The format must take exactly one integer. Sixteen bytes hold any 32-bit number in decimal or hex
// with its terminator; snprintf would cut longer text short.
std::string number(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The four-screen flag outranks the mirroring flag, which may still be set beneath it after
// cycleMirroring.
const char* mirroring() {
  if (imageInfo.fourScreenBit) return "4 Screen";
  return imageInfo.mirroringBit ? "Horizontal" : "Vertical";
}

const char* yesNo(uint8_t flag) { return flag ? "True" : "False"; }

// The footer up to its terminating zero. Bytes that are no printable text
// (control codes, a binary tail) show as spaces; bytes above 127 as the
// Latin-1 characters they would be.
std::string footerText() {
  if (!imageInfo.footerText) return "";
  std::string shown;
  for (uint8_t byte : *imageInfo.footerText) {
    if (byte == 0) break;
    if (byte < 0x20 || byte == 0x7F) {
      shown += ' ';
    } else if (byte < 0x80) {
      shown += static_cast<char>(byte);
    } else {
      // Latin-1 codes equal the first 256 Unicode code points, so two UTF-8 bytes are enough: 0xE9
      // becomes 0xC3 0xA9.
      shown += static_cast<char>(0xC0 | (byte >> 6));
      shown += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return shown;
}

// An iNES 1 header has none of these fields: they stay empty.
void refreshNes2(Dialog& dialog) {
  const Nes2Fields& nes2 = imageInfo.nes2;
  dialog.setText(formatField, nes2.present ? "NES 2.0" : "iNES");
  // Writes an empty text rather than skipping the field, so that values from an NES 2.0 image
  // shown earlier do not stay when an iNES 1 image follows.
  const auto shown = [&](int field, const std::string& text) {
    dialog.setText(field, nes2.present ? text : "");
  };
  shown(submapperField, number("%d", nes2.submapper));
  shown(prgRamField, memorySizeText(nes2.prgRamBytes));
  shown(prgNvramField, memorySizeText(nes2.prgNvramBytes));
  shown(chrRamField, memorySizeText(nes2.chrRamBytes));
  shown(chrNvramField, memorySizeText(nes2.chrNvramBytes));
  shown(timingField, timingName(nes2.timing));
  shown(consoleField, consoleName(nes2.consoleType));
  shown(miscRomsField, number("%d", nes2.miscRoms));
}

// The soft patches the image was loaded with, in the order they were applied.
std::string patchNames() {
  std::string names;
  for (const std::string& patch : appliedPatches()) names += (names.empty() ? "" : ", ") + patch;
  return names.empty() ? "none" : names;
}

void refresh(Dialog& dialog) {
  dialog.setText(mapperField, number("%d", imageInfo.mapperNumber));
  dialog.setText(cartNameField, "");
  dialog.setText(prgField, number("%d", imageInfo.prgBanks));
  dialog.setText(chrField, number("%d", imageInfo.chrBanks));
  dialog.setText(mirroringField, mirroring());
  dialog.setText(saveRamField, yesNo(imageInfo.batteryBit));
  dialog.setText(trainerField, yesNo(imageInfo.trainerBit));
  dialog.setText(footerField, imageInfo.hasExtraData ? "Found" : "none");
  // Shows the low 16 bits of the count in hex: 0x12345 extra bytes read as 2345.
  dialog.setText(garbageField, number("%X", imageInfo.extraBytes & 0xFFFFu));
  dialog.setText(footerTextField, footerText());
  refreshNes2(dialog);
  dialog.setText(patchField, patchNames());
}

// "Vertical" -> "Horizontal" -> "4 Screen" -> "Vertical".
void cycleMirroring() {
  // Four-screen has to be tested first, because the step into it leaves mirroringBit set. Leaving
  // it clears both flags, which gives "Vertical" again; clearing fourScreenBit alone would fall
  // back to "Horizontal" and the cycle would never return to its start.
  if (imageInfo.fourScreenBit) {
    imageInfo.fourScreenBit = 0;
    imageInfo.mirroringBit = 0;
  } else if (imageInfo.mirroringBit) {
    imageInfo.fourScreenBit = 8;
  } else {
    imageInfo.mirroringBit = 1;
  }
}

void toggleBattery() { imageInfo.batteryBit = imageInfo.batteryBit ? 0 : 2; }

// Changes reach imageInfo at once, and OK merely hides the window: there is no cancel that would
// restore the earlier flags.
void clicked(Dialog& dialog, int control) {
  switch (control) {
    case okButton:
      dialog.hide();
      break;
    case mirroringField:
      cycleMirroring();
      refresh(dialog);
      break;
    case saveRamField:
      toggleBattery();
      refresh(dialog);
      break;
    default:
      break;
  }
}

// The header's fields, one row each, caption and value; a click on the two
// notifying values changes the flag it shows.
struct Row {
  const char* caption;
  int field;
  ControlKind kind;
};

// The order here is the order on screen, from top to bottom. A new row also needs a line in
// refresh or refreshNes2 to get a value, and 12 more units of form height.
constexpr Row rows[] = {
    {"Mapper:", mapperField, ControlKind::label},
    {"Cart Name:", cartNameField, ControlKind::label},
    {"PRG Banks:", prgField, ControlKind::label},
    {"CHR Banks:", chrField, ControlKind::label},
    {"Mirroring:", mirroringField, ControlKind::notifyingLabel},
    {"Save Ram:", saveRamField, ControlKind::notifyingLabel},
    {"Trainer:", trainerField, ControlKind::label},
    {"Footer:", footerField, ControlKind::label},
    {"Garbage Data:", garbageField, ControlKind::label},
    {"Footer Text:", footerTextField, ControlKind::readOnlyEdit},  // long: scrolls
    {"Format:", formatField, ControlKind::label},
    {"Submapper:", submapperField, ControlKind::label},
    {"PRG RAM:", prgRamField, ControlKind::label},
    {"PRG NVRAM:", prgNvramField, ControlKind::label},
    {"CHR RAM:", chrRamField, ControlKind::label},
    {"CHR NVRAM:", chrNvramField, ControlKind::label},
    {"Timing:", timingField, ControlKind::label},
    {"Console:", consoleField, ControlKind::label},
    {"Misc ROMs:", miscRomsField, ControlKind::label},
    {"Patch:", patchField, ControlKind::readOnlyEdit},
};

}  // namespace

DialogTemplate imageInformationTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 101;
  form.caption = "Image Information";
  form.width = 200;
  form.height = 168 + 12 * 10;
  // Captions count down from -1 and so stay clear of the positive field ids. The 20 rows use -1 to
  // -20, and the hint below them gets -21.
  int y = 8, captionId = -1;
  for (const Row& row : rows) {
    // Edit boxes are taller than labels and start 2 units higher, which keeps their text level
    // with the caption.
    const bool box = row.kind == readOnlyEdit;
    form.controls.push_back({captionId--, label, row.caption, 7, y, 60, 9});
    form.controls.push_back({row.field, row.kind, "", 70, box ? y - 2 : y, 123, box ? 13 : 9});
    y += 12;
  }
  form.controls.push_back(
      {captionId, label, "Click Mirroring or Save Ram to change it.", 7, y + 5, 186, 9});
  // After 20 rows y is 248, so the button spans 267 to 281 and fits the form's height of 288.
  form.controls.push_back({okButton, defaultButton, "OK", 143, y + 19, 50, 14});
  return form;
}

void imageInformationProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::setFocus:
      refresh(dialog);
      break;
    case DialogEventKind::command:
      clicked(dialog, event.control);
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
