// Battery-backed work RAM kept in save/ beside the executable.
#pragma once

#include <cstdint>

// Host functions of the plug-in. A battery file that exists but could not be
// read whole is reported and then kept: the board's own saves pass it by, so
// a save game is never replaced by a RAM that did not come from it.
void loadBatteryRam();
void saveBatteryRam();
// The user's "Save Battery Ram": writes the RAM even over a file that failed to load.
void saveBatteryRamOnRequest();
// What the battery file holds: the work RAM, or a board's own memory (its
// flash ROM) of `bytes`; null goes back to the work RAM.
void setBatteryMemory(uint8_t* memory, uint32_t bytes);
// Temporary files of battery saves that a killed run left in save/.
void removeLeftoverBatteryFiles();
