// One run of the machine: start-up with the headless backend, the image
// loaded as the Open command loads it, frames, and what the run left behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runner/options.h"

struct RunResult {
  bool loaded = false;
  int framesAsked = 0;  // --frames, or the recording's own count
  int frames = 0;
  double milliseconds = 0;
  int timedFrames = 0;  // the frames that `milliseconds` covers
  bool badOpcode = false;
  uint32_t crc = 0;
  // --expect-crc, or the CRC a recording ended with when as many frames ran.
  std::optional<uint32_t> expectedCrc;
  bool outputsWritten = true;
  bool stateDone = true;    // --load-state and --save-state, when given, worked
  int stopSignal = 0;       // the signal that stopped the run early, or 0
  bool endedEarly = false;  // the script or the test program ended it
  // --script: the status its end asks for (its emu.exit code, 2 when it failed).
  std::optional<int> scriptStatus;
  // --until-result: the status the test program reported.
  std::optional<int> testStatus;
};

// --until-result without --frames: ten minutes of NTSC frames.
constexpr int untilResultFrames = 36000;

// Returns false with `error` set when the run could not be prepared
// (an unreadable input script); otherwise runs and fills `result`.
bool runSession(const RunnerOptions& options, RunResult& result, std::string& error);

// The boards of the mapper plug-in beside the program, one "number submapper
// name" line each; false (and `error`) when the plug-in cannot be loaded.
bool listBoards(std::string& list, std::string& error);
