#include "tools/image_information.h"

#include <cstdio>
#include <string>

#include "cart/image.h"

namespace {

enum Control {
  okButton = 1,
  mapperCaption = 1001,
  cartNameCaption = 1002,
  prgCaption = 1003,
  chrCaption = 1004,
  mapperField = 1005,
  prgField = 1006,
  chrField = 1007,
  cartNameField = 1008,
  mirroringCaption = 1009,
  mirroringField = 1010,
  saveRamCaption = 1011,
  saveRamField = 1012,
  trainerCaption = 1013,
  trainerField = 1014,
  footerCaption = 1015,
  footerField = 1016,
  garbageCaption = 1017,
  garbageField = 1018,
  footerTextCaption = 1019,
  footerTextField = 1020,
  clickHint = 1021,
};

std::string number(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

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
      shown += static_cast<char>(0xC0 | (byte >> 6));
      shown += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return shown;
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
  dialog.setText(garbageField, number("%X", imageInfo.extraBytes & 0xFFFFu));
  dialog.setText(footerTextField, footerText());
}

// "Vertical" -> "Horizontal" -> "4 Screen" -> "Vertical".
void cycleMirroring() {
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

}  // namespace

DialogTemplate imageInformationTemplate() {
  DialogTemplate form;
  form.number = 101;
  form.caption = "Image Information";
  form.width = 200;
  form.height = 168;
  auto caption = [](int id, const char* text, int y) {
    return ControlTemplate{id, ControlKind::label, text, 7, y, 60, 9};
  };
  auto field = [](int id, int y, ControlKind kind = ControlKind::label) {
    return ControlTemplate{id, kind, "", 70, y, 123, 9};
  };
  form.controls = {
      caption(mapperCaption, "Mapper:", 8),
      field(mapperField, 8),
      caption(cartNameCaption, "Cart Name:", 20),
      field(cartNameField, 20),
      caption(prgCaption, "PRG Banks:", 32),
      field(prgField, 32),
      caption(chrCaption, "CHR Banks:", 44),
      field(chrField, 44),
      caption(mirroringCaption, "Mirroring:", 56),
      field(mirroringField, 56, ControlKind::notifyingLabel),
      caption(saveRamCaption, "Save Ram:", 68),
      field(saveRamField, 68, ControlKind::notifyingLabel),
      caption(trainerCaption, "Trainer:", 80),
      field(trainerField, 80),
      caption(footerCaption, "Footer:", 92),
      field(footerField, 92),
      caption(garbageCaption, "Garbage Data:", 104),
      field(garbageField, 104),
      caption(footerTextCaption, "Footer Text:", 116),
      {footerTextField, ControlKind::readOnlyEdit, "", 70, 114, 123, 13},
      {clickHint, ControlKind::label, "Click Mirroring or Save Ram to change it.", 7, 133, 186, 9},
      {okButton, ControlKind::defaultButton, "OK", 143, 147, 50, 14},
  };
  return form;
}

void imageInformationProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::setFocus:
      refresh(dialog);
      break;
    case DialogEventKind::command:
      if (event.control == mirroringField) cycleMirroring();
      if (event.control == saveRamField) toggleBattery();
      if (event.control == mirroringField || event.control == saveRamField) refresh(dialog);
      if (event.control == okButton) dialog.hide();
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
