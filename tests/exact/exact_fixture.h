// A headless machine in the exact timing model, with the stand-in PPU.
#pragma once

#include "tests/support/machine_fixture.h"

class ExactMachineTest : public MachineTest {
 protected:
  void SetUp() override;
};
