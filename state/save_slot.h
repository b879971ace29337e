// The save slot (0-9) that F5 and F7 use.
#pragma once

extern int saveSlot;

// Moves the slot's check mark in the menu along with it.
void selectSaveSlot(int slot);
// The menu command of a slot, and the slot of a command (-1 for other commands).
int slotCommand(int slot);
int slotOfCommand(int command);
