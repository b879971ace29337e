// The "Image Information" tool window (dialog 101): what the loaded image's
// iNES header says, with the mirroring and battery flags changed by a click,
// and what was found beyond the image data.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace imageInformation {
enum Control {
  okButton = 1,
  mapperField = 1005,
  prgField = 1006,
  chrField = 1007,
  cartNameField = 1008,
  mirroringField = 1010,
  saveRamField = 1012,
  trainerField = 1014,
  footerField = 1016,
  garbageField = 1018,
  footerTextField = 1020,
  // Below the iNES fields: what an NES 2.0 header adds.
  formatField = 1030,
  submapperField = 1031,
  prgRamField = 1032,
  prgNvramField = 1033,
  chrRamField = 1034,
  chrNvramField = 1035,
  timingField = 1036,
  consoleField = 1037,
  miscRomsField = 1038,
  // The soft patches the image was loaded with.
  patchField = 1040,
};
}  // namespace imageInformation

DialogTemplate imageInformationTemplate();
void imageInformationProc(Dialog& dialog, const DialogEvent& event);
