// The link to the companion editor through message 23344.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern WindowHandle suiteWindow;

void suiteAnnounced(uintptr_t wParam, intptr_t lParam);
void openBlockInSuite(const char* blockName);
