#include "runner/input_script.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "core/input_file.h"
#include "input/pads.h"
#include "platform/headless/headless_platform.h"

namespace {

// A change of both pads in every frame of a day's run takes far less.
constexpr uint64_t largestScriptBytes = uint64_t{256} << 20;

}  // namespace

// Only a regular file is read, and never without limit: a folder, a pipe or
// a device (/dev/zero) in its place is refused at once.
bool InputScript::load(const std::string& path, std::string& error) {
  std::string text, problem;
  if (!readRegularFile(path, largestScriptBytes, text, problem)) {
    error = "cannot read the input file " + path + ": " + problem;
    return false;
  }
  return parse(text, error);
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
    // A change replaces the pad's whole set; buttons the line leaves out are released.
    held_[changes_[next_].pad] = changes_[next_].buttons;
    ++next_;
  }
}

void InputScript::pressKeys(HeadlessPlatform& host) const {
  // Released buttons have no event of their own, so all keys go up first.
  host.clearKeys();
  for (int pad = 0; pad < 2; ++pad) {
    const uint8_t* keys = keyMap[padMode[pad] & 3];
    for (int bit = 0; bit < 8; ++bit)
      if (held_[pad] & (1 << bit)) host.setKey(keys[bit], true);
  }
}
