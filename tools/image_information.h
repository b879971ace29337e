// The "Image Information" tool window (dialog 101): what the loaded image's
// iNES header says, with the mirroring and battery flags changed by a click,
// and what was found beyond the image data.
#pragma once

#include "platform/platform.h"

DialogTemplate imageInformationTemplate();
void imageInformationProc(Dialog& dialog, const DialogEvent& event);
