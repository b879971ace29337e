// Placeholder until battery RAM lands.
#include "cart/battery_ram.h"
void loadBatteryRam() {}
void saveBatteryRam() {}
