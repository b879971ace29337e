// Whether the emulator behind a block still runs. The window handle a block
// name carries is the emulator's process id, and a running emulator holds
// its blocks open; blocks that an emulator left behind when it was killed
// are held by nobody, whatever sockets or names it left with them.
#pragma once

#include <string>

#include "platform/platform.h"

// The emulator holds the named block open.
bool blockHolderRuns(const std::string& blockName);
// The emulator holds any block of its own open.
bool emulatorRuns(WindowHandle emulator);
