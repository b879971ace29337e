#include "tests/exact/exact_fixture.h"

#include "core/machine_state.h"
#include "tests/exact/timing_ppu.h"

void ExactMachineTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_EQ(startUp(false), 0);
  machine.exactTiming = true;
  installTimingPpu();
}
