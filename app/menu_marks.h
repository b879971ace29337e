// The menu's radio marks: each group shows the machine's setting in force.
#pragma once

#include "core/front_end.h"

// The menu command of a save slot, and the slot of a command (-1 for other commands).
int slotCommand(int slot);
int slotOfCommand(int command);

// Marks the item in force of the setting's group and clears the others.
void showSettingMarks(ShownSetting setting);
