// The twelve tool windows: their dialog templates and procedures, in the
// order they are created.
#pragma once

#include <array>

#include "platform/platform.h"

struct ToolWindowEntry {
  int index;  // position in toolWindows
  DialogTemplate (*dialogTemplate)();
  DialogProc proc;
};

const std::array<ToolWindowEntry, 12>& toolWindowCreationOrder();
