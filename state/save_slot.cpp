/*
 * Maps slots to menu commands and back, and moves the current slot together with its check mark.
 */
#include "state/save_slot.h"

#include "platform/command_ids.h"
#include "platform/platform.h"

int saveSlot = 0;

// Slots 0-8 are items 40033-40041, slot 9 is 40032.
int slotCommand(int slot) { return slot == 9 ? cmdSlot9 : cmdSlot0 + slot; }

int slotOfCommand(int command) {
  if (command == cmdSlot9) return 9;
  return (command >= cmdSlot0 && command <= cmdSlot0 + 8) ? command - cmdSlot0 : -1;
}

void selectSaveSlot(int slot) {
  // Must run before the assignment, while saveSlot still names the old item.
  platform().checkMenuItem(slotCommand(saveSlot), false);
  saveSlot = slot;
  platform().checkMenuItem(slotCommand(saveSlot), true);
}
