// --until-result: the result a test program reports at $6000. The status at
// $6000 counts once $6001-$6003 hold DE B0 61: $80 while the test runs, $81
// when it asks for the Reset button, any other value its result (0 passed);
// a zero-terminated text from $6004 on says what it found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TestResult {
 public:
  // After every frame: reads the status, presses Reset when asked.
  void afterFrame();
  bool reported() const { return status_.has_value(); }
  int status() const { return status_.value_or(-1); }
  const std::string& text() const { return text_; }

  // Frames a test waits after asking for Reset before it is pressed: the
  // protocol asks for at least 100 ms.
  static constexpr int resetDelayFrames = 6;

 private:
  std::optional<int> status_;
  std::string text_;
  int framesAskingReset = 0;
};

// The exit status of a run with --until-result.
constexpr int exitTestPassed = 0;
constexpr int exitTestFailed = 1;
constexpr int exitNoTestResult = 4;
