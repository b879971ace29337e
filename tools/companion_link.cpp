#include "tools/companion_link.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "core/front_end.h"
#include "core/memory_blocks.h"

WindowHandle suiteWindow = 0;

namespace {

// Block names are "quillmerehold %08X%02X": the index is the last two characters.
constexpr size_t blockNameLength = 24;
constexpr size_t indexPosition = 22;

std::optional<int> blockIndexOf(const char* blockName) {
  if (std::strlen(blockName) != blockNameLength) return std::nullopt;
  const char* digits = blockName + indexPosition;
  int index = 0;
  auto [end, error] = std::from_chars(digits, digits + 2, index, 16);
  if (error != std::errc() || end != digits + 2) return std::nullopt;
  return index;
}

std::string suiteProgramPath() {
  std::string path = platform().executablePath();
  return path.substr(0, path.find_last_of('/') + 1) + "quillmerehold";
}

bool sendToSuite(int blockIndex, uint8_t command, intptr_t lParam) {
  return suiteWindow != 0 && platform().isWindow(suiteWindow) &&
         platform().sendWindowMessage(suiteWindow, msgCompanion,
                                      static_cast<uintptr_t>(blockIndex) << 8 | command, lParam);
}

void startSuite(const char* blockName) {
  int result = platform().startProgram(suiteProgramPath(), blockName);
  if (result == 2 || result == 3) reportError("Quillmerehold not found");
}

}  // namespace

void suiteAnnounced(uintptr_t wParam, intptr_t lParam) {
  if ((wParam & 0xFF) == suiteAnnounce) suiteWindow = static_cast<WindowHandle>(lParam);
}

void openBlockInSuite(const char* blockName) {
  std::optional<int> index = blockIndexOf(blockName);
  // The PRG and CHR ROM blocks exist only once an image is loaded.
  if (!index || !blockDirectory.exists(*index)) {
    reportError("Load an image first: this memory block does not exist yet");
    return;
  }
  // A suite that ended without closing its window leaves its socket behind;
  // a message it cannot take means it is gone, so a new one is started.
  if (sendToSuite(*index, suiteOpenBlock, 0)) return;
  startSuite(blockName);
}

bool showByteInSuite(int blockIndex, uint32_t offset) {
  if (!sendToSuite(blockIndex, suiteShowByte, static_cast<intptr_t>(offset))) return false;
  platform().bringToForeground(suiteWindow);
  return true;
}
