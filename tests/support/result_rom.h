// The accuracy test programs that report through work RAM: $6000 holds $80
// while the test runs, $81 when it wants the Reset button, then its result
// code (0 passed); $6001-$6003 hold DE B0 61 while that protocol is active,
// and the text it prints stands at $6004, ending with a zero byte.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/machine_fixture.h"

struct RomVerdict {
  bool reported = false;  // a result code stood at $6000 with the signature
  uint8_t code = 0xFF;
  std::string text;
  int frames = 0;  // frames run until the result stood
};

class ResultRomTest : public MachineTest {
 protected:
  // Starts the machine, loads the image at `path` and runs it until it reports
  // a result or `maxFrames` frames have passed.
  RomVerdict runUntilVerdict(const std::string& path, int maxFrames);
};
