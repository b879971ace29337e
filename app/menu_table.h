// The main menu (resource 102) and its accelerator keys (table 103).
#pragma once

#include <vector>

#include "platform/platform.h"

const std::vector<MenuEntry>& mainMenu();
const std::vector<Accelerator>& acceleratorTable();
// Items of which one at a time is checked, shown with radio marks.
const std::vector<std::vector<int>>& menuRadioGroups();
