// Running a public accuracy test image in the exact machine and reading its
// verdict, in the way its readme says the image reports it.
#pragma once

#include <string>

enum class Report {
  memory,   // $6000: $80 running, $81 reset wanted, else the result (0 passed)
  screen,   // "Passed" / "Failed" printed into the name table
  printed,  // runs its frames and prints what it saw, to compare with its source's notes
};

struct Verdict {
  bool finished = false;
  bool passed = false;
  int code = -1;     // the result the image reported
  std::string text;  // what it printed, as far as it is known
  int frames = 0;
};

struct AccuracyRun {
  Report report = Report::memory;
  int maxFrames = 600;
  // A printed report passes when the screen shows one of these, separated by '|'.
  const char* expected = nullptr;
  // Pad 1's buttons are pressed one after the other, as the image asks.
  bool pressesButtons = false;
};

// Loads the image (the exact machine must be set up) and runs it until it
// reports or `maxFrames` have run; presses Reset when the image asks.
Verdict runAccuracyImage(const std::string& path, const AccuracyRun& run);
