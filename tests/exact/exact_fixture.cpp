/*
 * Starts the machine, then turns on exact timing before a test loads its image.
 */
#include "tests/exact/exact_fixture.h"

#include "core/machine_state.h"

void ExactMachineTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_EQ(startUp(false), 0);
  machine.exactTiming = true;
}
