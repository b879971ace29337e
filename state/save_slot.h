// The save slot (0-9) that F5 and F7 use.
#pragma once

extern int saveSlot;

// The front end is told, so the menu's mark moves along.
void selectSaveSlot(int slot);
