/*
 * Stores the new slot number first, then announces the changed setting.
 */
#include "state/save_slot.h"

#include "core/front_end.h"

int saveSlot = 0;

void selectSaveSlot(int slot) {
  saveSlot = slot;
  settingChanged(ShownSetting::saveSlot);
}
