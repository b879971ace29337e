// The "Dump" tool window (dialog 105): one memory area of the running machine
// written to a file the user names.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

// The window's control ids.
namespace dumpWindow {
enum Control {
  cancelButton = 2,
  workRamButton = 1002,
  tileTable0Button = 1003,
  tileTable1Button = 1004,
  nameTable0Button = 1005,
  nameTable1Button = 1006,
  nameTable2Button = 1007,
  nameTable3Button = 1008,
  cpuRamButton = 1014,
};
}  // namespace dumpWindow

DialogTemplate dumpTemplate();
void dumpProc(Dialog& dialog, const DialogEvent& event);

// The bytes a dump button writes, as the machine holds them now; empty for a
// control that is no dump button.
std::vector<uint8_t> dumpArea(int button);
