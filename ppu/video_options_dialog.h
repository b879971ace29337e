// The "Video Options" tool window (dialog 119): the 8-line crop of NTSC
// pictures and the right-hand clip, applied on OK together with the window size.
#pragma once

#include "platform/platform.h"

DialogTemplate videoOptionsTemplate();
void videoOptionsProc(Dialog& dialog, const DialogEvent& event);
