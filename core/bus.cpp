// Placeholder until the address space lands.
#include "core/bus.h"
#include "core/machine_state.h"
MachineState machine;
uint8_t busRead(uint16_t) { return 0; }
void busWrite(uint8_t, uint16_t) {}
uintptr_t defaultRead(uintptr_t, uintptr_t) { return 0; }
void defaultWrite(uintptr_t, uintptr_t, uintptr_t) {}
void buildOpenBusTable() {}
void initPageTables() {}
void hardReset() {}
void softReset() {}
