/*
 * Keeps the menu's check marks in step with the settings. showSettingMarks reads the current
 * value, turns it into an index into that group's command ids, and markOneOf checks that item and
 * clears its neighbours. The slot functions translate between save slots and command ids, for the
 * marks here and for runCommand.
 */
#include "app/menu_marks.h"

#include "core/machine_state.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "platform/platform.h"
#include "ppu/video_options.h"
#include "state/save_slot.h"

namespace {

// Input One's items are modes One, Two, Four, Three; Input Two's One to Four.
constexpr int padModeItems[2][4] = {
    {cmdPadOneModeOne, cmdPadOneModeOne + 1, cmdPadOneModeOne + 3, cmdPadOneModeOne + 2},
    {cmdPadTwoModeOne, cmdPadTwoModeOne + 1, cmdPadTwoModeOne + 2, cmdPadTwoModeOne + 3},
};

// A chosen index outside 0 to count - 1 leaves the whole group unchecked.
void markOneOf(const int* items, int count, int chosen) {
  for (int i = 0; i < count; ++i) platform().checkMenuItem(items[i], i == chosen);
}

}  // namespace

// Slots 0-8 are items 40033-40041, slot 9 is 40032.
int slotCommand(int slot) { return slot == 9 ? cmdSlot9 : cmdSlot0 + slot; }

int slotOfCommand(int command) {
  // Slot 9 is tested apart because its id lies just below slot 0's, outside the run: 40036 gives
  // slot 3, 40032 gives 9.
  if (command == cmdSlot9) return 9;
  return (command >= cmdSlot0 && command <= cmdSlot0 + 8) ? command - cmdSlot0 : -1;
}

void showSettingMarks(ShownSetting setting) {
  switch (setting) {
    case ShownSetting::tvSystem: {
      // The order must follow the values of tvSystem(), which is used as the index.
      const int items[] = {cmdNtsc, cmdPal};
      markOneOf(items, 2, tvSystem());
      break;
    }
    case ShownSetting::saveSlot: {
      int items[10];
      for (int slot = 0; slot < 10; ++slot) items[slot] = slotCommand(slot);
      markOneOf(items, 10, saveSlot);
      break;
    }
    case ShownSetting::videoScale: {
      const int items[] = {cmdVideoSize1, cmdVideoSize2, cmdVideoSize3};
      // Scales count from 1, items from 0: scale 3 marks index 2, cmdVideoSize3.
      markOneOf(items, 3, windowScale - 1);
      break;
    }
    case ShownSetting::padModes:
      for (int pad = 0; pad < 2; ++pad) markOneOf(padModeItems[pad], 4, padMode[pad] & 3);
      break;
    case ShownSetting::timingModel:
      platform().checkMenuItem(cmdExactTiming, machine.exactTiming);
      break;
  }
}
