// Which of the main window's accelerators a key press runs. The window with
// the keyboard always gets the key first; a tool window that handles a key
// itself (one of its template's ownKeys) keeps it, so that the main window's
// shortcut on the same key does not also fire.
#pragma once

#include <vector>

#include "platform/platform.h"

struct KeyPress {
  int scanCode = 0;
  int virtualKey = 0;  // as the accelerator table numbers keys
  bool control = false;
  bool alt = false;
};

// The command of the accelerator for `key`, or 0 for none. `ownKeys` are the
// scan codes of the tool window that has the keyboard; null for the main window.
int acceleratorCommand(const std::vector<Accelerator>& table, const KeyPress& key,
                       const std::vector<int>* ownKeys);
