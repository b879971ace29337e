// The "Dump" tool window (dialog 105): one memory area of the running machine
// written to a file the user names.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

DialogTemplate dumpTemplate();
void dumpProc(Dialog& dialog, const DialogEvent& event);

// The bytes a dump button writes, as the machine holds them now; empty for a
// control that is no dump button.
std::vector<uint8_t> dumpArea(int button);
