/*
 * Keeps the cheats of the loaded image and puts them into effect. A change of the list through
 * setCheats or addCheat goes through putInForce, which sorts the enabled cheats in two: Game Genie
 * codes become read substitutions, the rest are written to memory at the start of each frame.
 * Loading and saving use a text file per image, and only while cheat files are switched on.
 */
#include "cart/cheats.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cart/image_path.h"
#include "cart/read_substitution.h"
#include "cart/side_file_path.h"
#include "core/front_end.h"
#include "core/input_file.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/output_file.h"

namespace {

struct Cheats {
  std::vector<Cheat> list;
  // Copies, Pro Action Replay codes included, so they must be rebuilt whenever list changes.
  std::vector<Cheat> frameWrites;  // the RAM writes among them, enabled
  // 0 while no observer is registered.
  int frameObserver = 0;
  bool useFiles = false;
};

Cheats cheats;

void onFrame(void*, FrameEvent event) {
  if (event == FrameEvent::starting) applyRamCheats();
}

// The list in force: the substitutions of the Game Genie codes, and a frame
// observer while RAM cheats wait for their frame writes.
void putInForce() {
  std::vector<ReadSubstitution> substitutions;
  cheats.frameWrites.clear();
  for (const Cheat& cheat : cheats.list) {
    if (!cheat.enabled) continue;
    if (cheat.kind == CheatKind::gameGenie)
      substitutions.push_back(ReadSubstitution{cheat.address, cheat.value, cheat.compare});
    else
      cheats.frameWrites.push_back(cheat);
  }
  setReadSubstitutions(substitutions);
  // The observer changes only when the writes go from none to some or back, so repeated calls do
  // not register it twice.
  if (cheats.frameWrites.empty() && cheats.frameObserver) {
    removeFrameObserver(cheats.frameObserver);
    cheats.frameObserver = 0;
  } else if (!cheats.frameWrites.empty() && !cheats.frameObserver) {
    cheats.frameObserver = addFrameObserver(onFrame, nullptr);
  }
}

bool readText(const std::string& path, std::string& text, std::string& problem) {
  InputFile file(path);
  if (!file) {
    problem = file.problem();
    return false;
  }
  std::ostringstream out;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    out.write(buffer, static_cast<std::streamsize>(got));
    // Checked after each block, so an oversized file is given up at most 4096 bytes past the
    // limit; exactly 1048576 bytes still pass.
    if (out.tellp() > 1 << 20) {
      problem = "it is larger than 1 MB";
      return false;
    }
  }
  text = out.str();
  return true;
}

}  // namespace

const std::vector<Cheat>& cheatList() { return cheats.list; }

void setCheats(std::vector<Cheat> list) {
  cheats.list = std::move(list);
  putInForce();
}

void addCheat(const Cheat& cheat) {
  cheats.list.push_back(cheat);
  putInForce();
}

void applyRamCheats() {
  for (const Cheat& cheat : cheats.frameWrites) {
    const uint16_t address = cheat.address;
    // Pages are 2 KB: $6005 is page 12, offset 5. The compare byte is read through the read pages,
    // which may map other memory than the write pages.
    uint8_t& byte = machine.writePages[address >> 11][address & 0x7FF];
    if (!cheat.compare || machine.readPages[address >> 11][address & 0x7FF] == *cheat.compare)
      byte = cheat.value;
  }
}

std::string cheatFilePath() { return sideFilePath("cheats/", "cht", false); }

void useCheatFiles(bool on) { cheats.useFiles = on; }

// Stops at the first bad line and leaves the cheats before it in list, so a caller that wants all
// or nothing must clear it.
bool parseCheatFile(const std::string& text, std::vector<Cheat>& list, std::string& error) {
  list.clear();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and # lines are skipped but still counted, so the number in an error matches the
    // file.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    Cheat cheat;
    std::string why;
    if (!parseCheatFileLine(line, cheat, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    list.push_back(cheat);
  }
  return true;
}

std::string cheatFileText(const std::vector<Cheat>& list) {
  // The leading # makes parseCheatFile pass over this line when the file is read back.
  std::string text = "# Orvandine cheats of " + imageFileName(imagePath) + "\n";
  for (const Cheat& cheat : list) text += cheatFileLine(cheat) + "\n";
  return text;
}

void loadImageCheats() {
  std::vector<Cheat> list;
  if (cheats.useFiles && imagePath[0]) {
    const std::string path = cheatFilePath();
    std::string text, problem;
    InputFile probe(path);
    // A missing file is normal and stays silent; one that exists but cannot be read or parsed is
    // reported.
    if (!probe.missing()) {
      if (!readText(path, text, problem) || !parseCheatFile(text, list, problem)) {
        reportError("The cheats in \"" + path + "\" are not used: " + problem);
        list.clear();
      }
    }
  }
  // Runs even with an empty list, so the previous image's cheats stop.
  setCheats(std::move(list));
}

bool saveImageCheats() {
  if (!cheats.useFiles || !imagePath[0]) return true;
  const std::string path = sideFilePath("cheats/", "cht");
  // An empty list is saved as no file at all, so deleting the last cheat also removes the old
  // file; a failed removal is ignored.
  if (cheats.list.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return true;
  }
  OutputFile out(path);
  const std::string text = cheatFileText(cheats.list);
  // The save counts as done only once commit succeeds; a failure at any of the three steps is
  // reported.
  if (!out.isOpen() || !out.write(text.data(), text.size()) || !out.commit()) {
    reportError("Couldn't write the cheats to \"" + path + "\"");
    return false;
  }
  return true;
}

void resetCheats() {
  cheats = Cheats{};
  setReadSubstitutions({});
}
