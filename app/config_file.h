// The settings kept in "orvandine.cfg" beside the executable.
#pragma once

#include <cstdint>

extern uint8_t configSpare;

void applyDefaultSettings();
void loadConfig();
void saveConfig();
// The temporary file of a configuration save that a killed run left behind.
void removeLeftoverConfigFile();
