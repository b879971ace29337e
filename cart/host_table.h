// The host functions through which the mapper plug-in switches banks.
#pragma once

#include <cstdint>

#include "cart/plugin_abi.h"

extern uintptr_t hostTable[hostWordCount];

void fillHostTable();
void setHostImageWords();
