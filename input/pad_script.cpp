/*
 * Turns the text of a pad script into ordered lists of button changes and resets in one pass over
 * its lines. Comment lines go to two small matchers that pick out a recording's end and timing
 * model and pass over everything else. Any other nonblank line must parse completely, or parsing
 * stops there with its line number in the error. Sorting waits until the whole text is accepted.
 */
#include "input/pad_script.h"

#include <algorithm>
#include <sstream>

const char* const padButtonNames[8] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"};

namespace {

// Case matters: "start" gives -1, which the parser reports as an unknown button.
int buttonBit(const std::string& word) {
  for (int i = 0; i < 8; ++i)
    if (word == padButtonNames[i]) return i;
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
  // Exactly eight hex digits keep stoul from throwing and its value within 32 bits; the frame
  // limit keeps the cast to int lossless.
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

bool parsePadScript(const std::string& text, PadScript& script, std::string& error) {
  // Drops what the caller's script held. After a failure it contains the lines read before the bad
  // one, not yet sorted.
  script = PadScript{};
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first[0] == '#') {
      if (auto end = recordedEndOf(line)) script.end = end;
      if (auto exact = recordedTimingOf(line)) script.exactTiming = exact;
      continue;
    }
    auto fail = [&](const std::string& why) {
      error = "input line " + std::to_string(number) + ": " + why;
      return false;
    };
    PadScriptChange change{};
    std::string pad;
    try {
      size_t used = 0;
      // stoi stops at the first character it can't use, so "12x" yields 12 with used at 2, and the
      // length check rejects it. Text without a number, or one too large for int, throws instead.
      change.frame = std::stoi(first, &used);
      if (used != first.size() || change.frame < 0) return fail("bad frame " + first);
    } catch (...) {
      return fail("bad frame " + first);
    }
    if (!(words >> pad)) return fail("the pad is 1 or 2");
    if (pad == "reset") {
      std::string extra;
      if (words >> extra) return fail("nothing may follow reset");
      script.resets.push_back(change.frame);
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
      // A and Right give 1 | 128 = 0x81; naming a button twice changes nothing.
      change.buttons |= static_cast<uint8_t>(1 << bit);
    }
    if (!any) return fail("no buttons (write - for none)");
    script.changes.push_back(change);
  }
  // Must stay stable: two lines for the same frame keep their file order, as the header promises.
  std::stable_sort(
      script.changes.begin(), script.changes.end(),
      [](const PadScriptChange& a, const PadScriptChange& b) { return a.frame < b.frame; });
  std::sort(script.resets.begin(), script.resets.end());
  return true;
}
