#include "cart/battery_ram.h"

#include <algorithm>
#include <cstdio>

#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/side_file_path.h"
#include "core/front_end.h"
#include "core/memory_areas.h"
#include "core/replacement_file.h"

namespace {

std::string batteryFilePath() { return sideFilePath("save/", "sav"); }

// The plug-in may have declared more than there is; the file never holds more than the work RAM.
size_t batteryBytes() { return std::min<size_t>(imageInfo.sramSize, workRamSize); }

}  // namespace

void loadBatteryRam() {
  if (!imagePath[0] || !memoryAreas.workRam) return;
  std::FILE* file = std::fopen(batteryFilePath().c_str(), "rb");
  if (!file) return;
  size_t wanted = batteryBytes();
  if (std::fread(memoryAreas.workRam, 1, wanted, file) < wanted) reportError("Error in load sram");
  std::fclose(file);
}

void saveBatteryRam() {
  if (!imageInfo.batteryBit || !imagePath[0] || !memoryAreas.workRam) return;
  ReplacementFile out(batteryFilePath());
  if (!out.isOpen()) {
    reportError("Could not save SRAM");
    return;
  }
  // A short write keeps the previous file: the save game is not cut short.
  if (!out.write(memoryAreas.workRam, batteryBytes()) || !out.commit()) {
    reportError("Error in save sram");
    return;
  }
  showNotice("Battery RAM saved");
}
