#include "cart/battery_ram.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/side_file_path.h"
#include "core/front_end.h"
#include "core/input_file.h"
#include "core/memory_areas.h"
#include "core/replacement_file.h"

namespace {

// The battery file whose load failed during this run; only the user saves over it.
std::string keptBatteryFile;

std::string batteryFilePath() { return sideFilePath("save/", "sav"); }

// A board's own memory in place of the work RAM, and its size.
uint8_t* boardMemory = nullptr;
uint32_t boardMemoryBytes = 0;

uint8_t* batteryMemory() { return boardMemory ? boardMemory : memoryAreas.workRam; }

// The plug-in may have declared more than there is; the file never holds more than the work RAM.
size_t batteryBytes() {
  if (boardMemory) return boardMemoryBytes;
  return std::min<size_t>(imageInfo.sramSize, workRamSize);
}

void keepUnreadFile(const std::string& path, const std::string& problem) {
  keptBatteryFile = path;
  reportError("Error in load sram (\"" + path + "\": " + problem +
              "). The file is kept as it is and is not saved over unless you save the battery "
              "RAM yourself (F12).");
}

std::string shortReadProblem(std::FILE* file, size_t got, size_t wanted) {
  if (std::ferror(file)) return std::strerror(errno);
  return "it holds " + std::to_string(got) + " of " + std::to_string(wanted) + " bytes";
}

void writeBatteryFile(const std::string& path) {
  ReplacementFile out(path);
  if (!out.isOpen()) {
    reportError("Could not save SRAM");
    return;
  }
  // A short write keeps the previous file: the save game is not cut short.
  if (!out.write(batteryMemory(), batteryBytes()) || !out.commit()) {
    reportError("Error in save sram");
    return;
  }
  if (path == keptBatteryFile) keptBatteryFile.clear();
  showNotice("Battery RAM saved");
}

bool canSave() { return imageInfo.batteryBit && imagePath[0] && batteryMemory(); }

}  // namespace

void setBatteryMemory(uint8_t* memory, uint32_t bytes) {
  boardMemory = memory;
  boardMemoryBytes = memory ? bytes : 0;
}

void loadBatteryRam() {
  if (!imagePath[0] || !batteryMemory()) return;
  std::string path = batteryFilePath();
  InputFile file(path);
  if (!file) {
    if (!file.missing()) keepUnreadFile(path, file.problem());
    return;
  }
  size_t wanted = batteryBytes();
  size_t got = std::fread(batteryMemory(), 1, wanted, file.get());
  if (got < wanted) {
    keepUnreadFile(path, shortReadProblem(file.get(), got, wanted));
    return;
  }
  if (path == keptBatteryFile) keptBatteryFile.clear();
}

void saveBatteryRam() {
  if (!canSave()) return;
  std::string path = batteryFilePath();
  if (path == keptBatteryFile) return;
  writeBatteryFile(path);
}

void saveBatteryRamOnRequest() {
  if (canSave()) writeBatteryFile(batteryFilePath());
}

void removeLeftoverBatteryFiles() {
  removeLeftoverReplacements(executableFolder() + "save/", [](const std::string& name) {
    return name.size() > 4 && name.ends_with(".sav");
  });
}
