// Placeholder until the configuration file lands.
#include "app/config_file.h"
uint8_t configSpare = 1;
void applyDefaultSettings() {}
void loadConfig() {}
void saveConfig() {}
