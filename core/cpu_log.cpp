// Placeholder until the CPU log lands.
#include "core/cpu_log.h"
bool cpuLogActive = false;
void startCpuLog() {}
void stopCpuLog() {}
void executeOpcodeLogged(uint8_t) {}
