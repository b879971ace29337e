// The cheats in force for the loaded image: Game Genie codes substitute CPU
// reads through the page tables; RAM and Pro Action Replay cheats write
// their byte once a frame, at the frame boundary before the frame's first
// cycle. Kept per image in cheats/NAME.cht beside the program.
#pragma once

#include <string>
#include <vector>

#include "cart/cheat_codes.h"

const std::vector<Cheat>& cheatList();
// Replaces the list and puts it in force.
void setCheats(std::vector<Cheat> cheats);
// Adds a cheat for this session of the image (the runner's --cheat).
void addCheat(const Cheat& cheat);

// RAM and Pro Action Replay cheats, written through the write pages as the
// CPU would, without the side effects of a bus write.
void applyRamCheats();

// The file of the loaded image's cheats: cheats/NAME.cht.
std::string cheatFilePath();
// Desktop sessions read the image's cheat file at every load and write it
// when the list changes; the runner leaves such files alone.
void useCheatFiles(bool on);
// At a load: the image's cheats from its file (none when there is no file).
// Lines that are no cheat are reported once, with their numbers.
void loadImageCheats();
// Writes the list to the image's file (removes the file when the list is
// empty); false after a message.
bool saveImageCheats();
// Reads a .cht text; false with `error` naming the first wrong line.
bool parseCheatFile(const std::string& text, std::vector<Cheat>& cheats, std::string& error);
std::string cheatFileText(const std::vector<Cheat>& cheats);

void resetCheats();
