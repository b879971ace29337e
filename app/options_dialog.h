// The "Options" tool window (dialog 124): run in background, never hold
// opposite directions, sound, and the .nes file association.
#pragma once

#include "platform/platform.h"

DialogTemplate optionsTemplate();
void optionsProc(Dialog& dialog, const DialogEvent& event);
