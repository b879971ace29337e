// A pad script: from which frame on which buttons of which pad are held, and
// at which frames the Reset button is pressed ("FRAME reset").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/pad_script.h"

class HeadlessPlatform;

class InputScript {
 public:
  // Reads the script; false with `error` set (naming the line) on a mistake.
  bool load(const std::string& path, std::string& error);
  bool parse(const std::string& text, std::string& error);

  // The pads' buttons for frame `frame` (bit i = button i held, in the pads'
  // order A B Select Start Up Down Left Right). Frames must be asked in
  // increasing order.
  void advanceTo(int frame);
  uint8_t held(int pad) const { return held_[pad]; }

  // Holds the keys of the held buttons in each pad's current key set, so the
  // game reads them through the real keyboard path.
  void pressKeys(HeadlessPlatform& host) const;

  // Whether the script presses Reset at `frame`.
  bool resetsAt(int frame) const;

  const std::optional<RecordedEnd>& recordedEnd() const { return end_; }
  // The timing model a recording was made in ("# timing classic|exact").
  const std::optional<bool>& recordedExactTiming() const { return exactTiming_; }

 private:
  std::vector<PadScriptChange> changes_;  // in frame order, lines of one frame in file order
  size_t next_ = 0;
  uint8_t held_[2] = {};
  std::vector<int> resets_;  // frames, in increasing order
  std::optional<RecordedEnd> end_;
  std::optional<bool> exactTiming_;
};
