// Running a public accuracy test image in the exact machine and reading its
// verdict, in the way its readme says the image reports it.
#pragma once

#include <string>

enum class Report {
  memory,      // $6000: $80 running, $81 reset wanted, else the result (0 passed)
  screen,      // "Passed" / "Failed" printed into the name table
  zeroPageF8,  // the result in RAM $F8, 1 passed
};

struct Verdict {
  bool finished = false;
  bool passed = false;
  int code = -1;       // the result the image reported
  std::string text;    // what it printed, as far as it is known
  int frames = 0;
};

// Loads the image (the exact machine must be set up) and runs it until it
// reports or `maxFrames` have run; presses Reset when the image asks.
Verdict runAccuracyImage(const std::string& path, Report report, int maxFrames);
