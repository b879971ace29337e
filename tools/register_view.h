// The register view (dialog 107, "Register Info"): the PPU's registers and
// latches decoded into fields.
#pragma once

#include "platform/platform.h"

constexpr int registerViewRefreshBox = 1023;

DialogTemplate registerViewTemplate();
void registerViewProc(Dialog& dialog, const DialogEvent& event);
// Every field from the PPU as it is now.
void refreshRegisterView(Dialog& dialog);
