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
    case Report::zeroPageF8: {
      const uint8_t result = memoryAreas.internalRam[0xF8];
      if (result == 0) return false;
      verdict.code = result;
      verdict.passed = result == 1;
      verdict.text = screenText();
      return true;
    }
  }
  return false;
}

}  // namespace

Verdict runAccuracyImage(const std::string& path, Report report, int maxFrames) {
  Verdict verdict;
  setImagePath(path);
  loadImage();
  if (!machine.imageLoaded) return verdict;
  int resetAt = -1;
  int frame = 0;
  while (frame < maxFrames && !verdict.finished) {
    runOneFrame();
    ++frame;
    if (report == Report::memory && signaturePresent() && pageRead(0x6000) == 0x81) {
      if (resetAt < 0) resetAt = frame + resetDelayFrames;
    }
    if (frame == resetAt) {
      softReset();
      resetAt = -1;
    }
    verdict.finished = readVerdict(report, verdict);
  }
  verdict.frames = frame;
  if (!verdict.finished && report == Report::memory) verdict.text = memoryText();
  return verdict;
}
