// Placeholder until the host functions land.
#include "cart/host_table.h"
uintptr_t hostTable[hostWordCount] = {};
void fillHostTable() {}
void setHostImageWords() {}
