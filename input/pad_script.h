// Pad scripts: lines "FRAME PAD BUTTON..." telling from which frame on which
// buttons of pad 1 or 2 are held, "FRAME reset" for the Reset button pressed
// before that frame, '#' comments, a recording's "# timing exact|classic" and
// its last line "# frames N crc XXXXXXXX".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A recording's last line: how many frames it ran and the CRC of the last
// one's picture.
struct RecordedEnd {
  int frames = 0;
  uint32_t crc = 0;
};

struct PadScriptChange {
  int frame;
  int pad;          // 0 or 1
  uint8_t buttons;  // bit i = button i held, in the pads' order
};

struct PadScript {
  std::vector<PadScriptChange> changes;  // in frame order, lines of one frame in file order
  std::vector<int> resets;               // frames, in increasing order
  std::optional<RecordedEnd> end;
  std::optional<bool> exactTiming;  // the timing model a recording was made in
};

// False with `error` naming the line on a mistake.
bool parsePadScript(const std::string& text, PadScript& script, std::string& error);

// The button names in the pads' order: A B Select Start Up Down Left Right.
extern const char* const padButtonNames[8];
