// Battery-backed work RAM kept in save/ beside the executable.
#pragma once

void loadBatteryRam();
void saveBatteryRam();
