#include "cart/battery_ram.h"

#include <unistd.h>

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
#include "core/output_file.h"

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

// Must run before the file is closed or another call changes errno. Reaching the end early is no
// read error, so that case reports the byte counts instead.
std::string shortReadProblem(std::FILE* file, size_t got, size_t wanted) {
  if (std::ferror(file)) return std::strerror(errno);
  return "it holds " + std::to_string(got) + " of " + std::to_string(wanted) + " bytes";
}

void reportSaveFailure(const std::string& path, const std::string& problem) {
  reportError("Error in save sram (\"" + path + "\": " + problem + ")");
}

void writeBatteryFile(const std::string& path) {
  OutputFile out(path);
  if (!out.isOpen()) {
    // One that is there but refused (read-only, a folder) stays as it is.
    if (access(path.c_str(), F_OK) == 0)
      reportSaveFailure(path, out.problem());
    else
      reportError("Could not save SRAM");
    return;
  }
  // A short write keeps the previous file: the save game is not cut short.
  if (!out.write(batteryMemory(), batteryBytes()) || !out.commit()) {
    reportSaveFailure(path, out.problem());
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
  // More than the board keeps: some other game's save, which a save of ours would cut short.
  if (!boardMemory && imageInfo.sramSize != 0 && file.size() > imageInfo.sramSize) {
    keepUnreadFile(path, "it holds " + std::to_string(file.size()) + " bytes, more than the " +
                             std::to_string(imageInfo.sramSize) + " of the battery RAM");
    return;
  }
  if (path == keptBatteryFile) keptBatteryFile.clear();
}

void saveBatteryRam() {
  if (!canSave()) return;
  std::string path = batteryFilePath();
  // Returns without a message, as the failed load has already been reported.
  if (path == keptBatteryFile) return;
  writeBatteryFile(path);
}

void saveBatteryRamOnRequest() {
  if (canSave()) writeBatteryFile(batteryFilePath());
}

void removeLeftoverBatteryFiles() {
  removeLeftoverReplacements(sideFileFolder() + "save/", [](const std::string& name) {
    return name.size() > 4 && name.ends_with(".sav");
  });
}
