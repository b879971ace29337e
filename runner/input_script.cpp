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

constexpr const char* buttonNames[8] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"};

int buttonBit(const std::string& word) {
  for (int i = 0; i < 8; ++i)
    if (word == buttonNames[i]) return i;
  return -1;
}

// "# frames N crc XXXXXXXX", exactly; other comments say nothing.
std::optional<RecordedEnd> recordedEndOf(const std::string& line) {
  std::istringstream words(line);
  std::string hash, framesWord, crcWord, crcText, rest;
  long long frames = -1;
  if (!(words >> hash >> framesWord >> frames >> crcWord >> crcText) || hash != "#" ||
      framesWord != "frames" || crcWord != "crc" || (words >> rest))
    return std::nullopt;
  if (frames < 0 || frames > 100000000 || crcText.size() != 8 ||
      crcText.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  return RecordedEnd{static_cast<int>(frames),
                     static_cast<uint32_t>(std::stoul(crcText, nullptr, 16))};
}

// "# timing classic" or "# timing exact".
std::optional<bool> recordedTimingOf(const std::string& line) {
  std::istringstream words(line);
  std::string hash, timingWord, model, rest;
  if (!(words >> hash >> timingWord >> model) || hash != "#" || timingWord != "timing" ||
      (words >> rest) || (model != "classic" && model != "exact"))
    return std::nullopt;
  return model == "exact";
}

}  // namespace

// Only a regular file is read, and never without limit: a folder, a pipe or
// a device (/dev/zero) in its place is refused at once.
bool InputScript::load(const std::string& path, std::string& error) {
  const InputFile file(path);
  if (!file) {
    error = "cannot read the input file " + path + ": " + file.problem();
    return false;
  }
  if (file.size() > largestScriptBytes) {
    error = "the input file " + path + " is larger than " +
            std::to_string(largestScriptBytes >> 20) + " MB: it is no pad script";
    return false;
  }
  std::string text(file.size(), '\0');
  if (std::fread(text.data(), 1, text.size(), file.get()) != text.size()) {
    error = "cannot read the input file " + path;
    return false;
  }
  return parse(text, error);
}

bool InputScript::parse(const std::string& text, std::string& error) {
  changes_.clear();
  next_ = 0;
  held_[0] = held_[1] = 0;
  end_.reset();
  resets_.clear();
  exactTiming_.reset();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first[0] == '#') {
      if (auto end = recordedEndOf(line)) end_ = end;
      if (auto exact = recordedTimingOf(line)) exactTiming_ = exact;
      continue;
    }
    auto fail = [&](const std::string& why) {
      error = "input line " + std::to_string(number) + ": " + why;
      return false;
    };
    Change change{};
    std::string pad;
    try {
      size_t used = 0;
      change.frame = std::stoi(first, &used);
      if (used != first.size() || change.frame < 0) return fail("bad frame " + first);
    } catch (...) {
      return fail("bad frame " + first);
    }
    if (!(words >> pad)) return fail("the pad is 1 or 2");
    if (pad == "reset") {
      std::string extra;
      if (words >> extra) return fail("nothing may follow reset");
      resets_.push_back(change.frame);
      continue;
    }
    if (pad != "1" && pad != "2") return fail("the pad is 1 or 2 (or the word reset)");
    change.pad = pad == "1" ? 0 : 1;
    std::string word;
    bool any = false;
    while (words >> word) {
      any = true;
      if (word == "-") continue;
      int bit = buttonBit(word);
      if (bit < 0) return fail("unknown button " + word);
      change.buttons |= static_cast<uint8_t>(1 << bit);
    }
    if (!any) return fail("no buttons (write - for none)");
    changes_.push_back(change);
  }
  std::stable_sort(changes_.begin(), changes_.end(),
                   [](const Change& a, const Change& b) { return a.frame < b.frame; });
  std::sort(resets_.begin(), resets_.end());
  return true;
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
