#include "runner/input_script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "input/pads.h"
#include "platform/headless/headless_platform.h"

bool InputScript::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the input file " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), error);
}

bool InputScript::parse(const std::string& text, std::string& error) {
  next_ = 0;
  held_[0] = held_[1] = 0;
  PadScript script;
  const bool parsed = parsePadScript(text, script, error);
  changes_ = std::move(script.changes);
  resets_ = std::move(script.resets);
  end_ = script.end;
  exactTiming_ = script.exactTiming;
  return parsed;
}

bool InputScript::resetsAt(int frame) const {
  return std::binary_search(resets_.begin(), resets_.end(), frame);
}

void InputScript::advanceTo(int frame) {
  while (next_ < changes_.size() && changes_[next_].frame <= frame) {
    held_[changes_[next_].pad] = changes_[next_].buttons;
    ++next_;
  }
}

void InputScript::pressKeys(HeadlessPlatform& host) const {
  host.clearKeys();
  for (int pad = 0; pad < 2; ++pad) {
    const uint8_t* keys = keyMap[padMode[pad] & 3];
    for (int bit = 0; bit < 8; ++bit)
      if (held_[pad] & (1 << bit)) host.setKey(keys[bit], true);
  }
}
