// Placeholder until save states land.
#include "state/save_state.h"
void saveState() {}
void loadState() {}
int writeState(std::FILE*) { return 0; }
int readState(std::FILE*) { return 0; }
void reportStateError(int) {}
