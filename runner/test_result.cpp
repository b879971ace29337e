/*
 * Polls a test program's status bytes in CPU memory once a frame and keeps the first final result.
 * Once status_ is set, afterFrame does nothing, so later memory changes cannot alter the result or
 * its text.
 */
#include "runner/test_result.h"

#include <cstdio>

#include "core/machine_interface.h"

namespace {

constexpr uint16_t statusAddress = 0x6000;
constexpr uint16_t textAddress = 0x6004;
constexpr uint8_t running = 0x80;
constexpr uint8_t resetWanted = 0x81;

uint8_t peek(uint16_t address) { return peekMemory(MemoryArea::cpu, address); }

bool signaturePresent() {
  return peek(0x6001) == 0xDE && peek(0x6002) == 0xB0 && peek(0x6003) == 0x61;
}

// The text up to its terminating zero, within the 8 KB at $6000.
std::string reportedText() {
  std::string text;
  for (uint16_t address = textAddress; address < 0x8000; ++address) {
    const uint8_t c = peek(address);
    if (c == 0) break;
    text += static_cast<char>(c);
  }
  return text;
}

}  // namespace

void TestResult::afterFrame() {
  if (status_ || !signaturePresent()) return;
  const uint8_t status = peek(statusAddress);
  if (status == resetWanted) {
    // The sixth asking frame in a row presses Reset; zeroing the count makes a program still
    // showing $81 wait six more.
    if (++framesAskingReset >= resetDelayFrames) {
      framesAskingReset = 0;
      resetMachine();
      std::fputs("orvandine-run: Reset pressed, as the test program asked\n", stderr);
    }
    return;
  }
  // A frame without the request breaks the row.
  framesAskingReset = 0;
  if (status == running) return;
  status_ = status;
  text_ = reportedText();
}
