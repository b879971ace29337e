/*
 * Rules out the focused tool window's own scan codes first, then returns the first table entry
 * whose virtual key, Control and Alt state all match.
 */
#include "platform/key_routing.h"

#include <algorithm>

int acceleratorCommand(const std::vector<Accelerator>& table, const KeyPress& key,
                       const std::vector<int>* ownKeys) {
  if (ownKeys && std::find(ownKeys->begin(), ownKeys->end(), key.scanCode) != ownKeys->end())
    return 0;
  for (const Accelerator& accelerator : table)
    if (accelerator.virtualKey == key.virtualKey && accelerator.control == key.control &&
        accelerator.alt == key.alt)
      return accelerator.command;
  return 0;
}
