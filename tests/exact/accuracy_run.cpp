#include "tests/exact/accuracy_run.h"

#include <cstdint>
#include <cstring>

#include "cart/image.h"
#include "cart/image_path.h"
#include "core/bus.h"
#include "core/cpu_access.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "input/pads.h"
#include "platform/headless/headless_platform.h"

namespace {

// Frames between the image asking for Reset and the press: more than 100 ms.
constexpr int resetDelayFrames = 10;

bool signaturePresent() {
  return pageRead(0x6001) == 0xDE && pageRead(0x6002) == 0xB0 && pageRead(0x6003) == 0x61;
}

std::string memoryText() {
  std::string text;
  for (uint16_t a = 0x6004; a < 0x7000; ++a) {
    const char c = static_cast<char>(pageRead(a));
    if (c == 0) break;
    text += c;
  }
  return text;
}

// The name tables as text: tiles are the images' ASCII characters.
std::string screenText() {
  std::string text;
  if (!memoryAreas.nameTables) return text;
  for (int i = 0; i < 2048; ++i) {
    if (i % 1024 >= 960) continue;
    const char c = static_cast<char>(memoryAreas.nameTables[i]);
    text += (c >= 0x20 && c < 0x7F) ? c : ' ';
    if (i % 32 == 31) text += '\n';
  }
  return text;
}

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// Whether the image has said what it came to; fills the verdict when it has.
bool readVerdict(Report report, Verdict& verdict) {
  switch (report) {
    case Report::memory: {
      if (!signaturePresent()) return false;
      const uint8_t status = pageRead(0x6000);
      if (status >= 0x80) return false;
      verdict.code = status;
      verdict.passed = status == 0;
      verdict.text = memoryText();
      return true;
    }
    case Report::screen: {
      const std::string text = screenText();
      const bool passed = contains(text, "Passed") || contains(text, "PASSED");
      const bool failed = contains(text, "Failed") || contains(text, "FAILED");
      if (!passed && !failed) return false;
      verdict.passed = passed && !failed;
      verdict.code = verdict.passed ? 0 : 1;
      verdict.text = text;
      return true;
    }
    case Report::printed:
      return false;
  }
  return false;
}

bool showsOneOf(const std::string& text, const char* alternatives) {
  std::string rest = alternatives;
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    if (contains(text, rest.substr(0, bar).c_str())) return true;
    rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
  }
  return false;
}

// Pad 1's buttons A, B, Select, Start, Up, Down, Left, Right in turn, each
// held for a while and let go for a while, from a second after the start.
void pressButtonsInTurn(int frame) {
  constexpr int firstFrame = 60, heldFrames = 10, period = 30;
  HeadlessPlatform& host = static_cast<HeadlessPlatform&>(platform());
  host.clearKeys();
  const int into = frame - firstFrame;
  if (into < 0 || into % period >= heldFrames || into / period >= 8) return;
  host.setKey(keyMap[padMode[0] & 3][into / period], true);
}

}  // namespace

Verdict runAccuracyImage(const std::string& path, const AccuracyRun& run) {
  const Report report = run.report;
  Verdict verdict;
  setImagePath(path);
  loadImage();
  if (!machine.imageLoaded) return verdict;
  int resetAt = -1;
  bool askedBefore = false;
  int frame = 0;
  while (frame < run.maxFrames && !verdict.finished) {
    if (run.pressesButtons) pressButtonsInTurn(frame);
    runOneFrame();
    ++frame;
    // A request is the status turning $81; it stays so until the image's
    // reset handler has run.
    const bool asking = report == Report::memory && signaturePresent() && pageRead(0x6000) == 0x81;
    if (asking && !askedBefore) resetAt = frame + resetDelayFrames;
    askedBefore = asking;
    if (frame == resetAt) {
      softReset();
      resetAt = -1;
    }
    verdict.finished = readVerdict(report, verdict);
  }
  verdict.frames = frame;
  if (report == Report::printed) {
    verdict.text = screenText();
    verdict.finished = true;
    verdict.passed = run.expected && showsOneOf(verdict.text, run.expected);
  } else if (!verdict.finished && report == Report::memory) {
    verdict.text = memoryText();
  }
  return verdict;
}
