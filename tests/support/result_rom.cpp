/*
 * Runs a test program and looks into its work RAM once per frame, at the message pump, until a
 * result code stands there or the frames run out.
 */
#include "tests/support/result_rom.h"

#include <filesystem>

#include "core/machine_state.h"

namespace {

// Pages are 2 KB: $6004 is offset 4 of page 12.
uint8_t cpuByte(uint16_t address) { return machine.readPages[address >> 11][address & 0x7FF]; }

bool signaturePresent() {
  return cpuByte(0x6001) == 0xDE && cpuByte(0x6002) == 0xB0 && cpuByte(0x6003) == 0x61;
}

std::string reportedText() {
  std::string text;
  for (uint16_t address = 0x6004; address < 0x8000 && cpuByte(address) != 0; ++address)
    text += static_cast<char>(cpuByte(address));
  return text;
}

}  // namespace

RomVerdict ResultRomTest::runUntilVerdict(const std::string& path, int maxFrames) {
  RomVerdict verdict;
  if (startUp() != 0) return verdict;
  const std::string name = std::filesystem::path(path).filename().string();
  if (loadImageFile(name, readFileBytes(path)) != 0 || !machine.imageLoaded) return verdict;
  runForFrames(maxFrames, [&](int frame) {
    // The signature is needed because $6000 means nothing until the program has set it up.
    if (verdict.reported || !signaturePresent() || cpuByte(0x6000) >= 0x80) return;
    verdict = RomVerdict{true, cpuByte(0x6000), reportedText(), frame};
    machine.running = false;
  });
  // After a timeout the text so far is kept, though `reported` stays false.
  if (!verdict.reported) verdict.text = reportedText();
  return verdict;
}
