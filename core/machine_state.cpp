/*
 * Holds the one machine record that all includers of the header share.
 */
#include "core/machine_state.h"

MachineState machine;
