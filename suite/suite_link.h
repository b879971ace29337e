// How the suite meets its emulator and keeps to one window per emulator.
// Messages travel over the emulator's own window-message transport. The first
// suite started for an emulator registers its window in a lock file in the
// user's private socket folder; a suite started later for the same emulator
// finds it there and hands its block over instead of opening a window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "suite/block_name.h"

// Commands in the low byte of wParam of msgCompanion; the block index is in
// the byte above.
constexpr uint8_t commandAnnounce = '2';  // to the emulator, lParam the suite's window
constexpr uint8_t commandOpenBlock = 0x26;
constexpr uint8_t commandShowByte = 0x91;  // lParam the offset within the block's data

bool announceToEmulator(WindowHandle emulator, WindowHandle suite);

class SuiteRegistration {
 public:
  SuiteRegistration() = default;
  ~SuiteRegistration() { release(); }
  SuiteRegistration(const SuiteRegistration&) = delete;
  SuiteRegistration& operator=(const SuiteRegistration&) = delete;

  // Registers `suite` as the window for `emulator`; false when another suite
  // holds that place or the socket folder is not private.
  bool claim(WindowHandle emulator, WindowHandle suite);
  void release();

 private:
  int fd_ = -1;
  std::string path_;
};

// The registered suite window of `emulator`; 0 when there is none.
WindowHandle registeredSuite(WindowHandle emulator);

enum class StartOutcome { registered, handedOver, failed };
// Registers this suite for the block's emulator, or hands the block to the
// suite already registered (asking it to open the block). Retries for a
// moment while another suite is starting or ending.
StartOutcome registerOrHandOver(SuiteRegistration& registration, const BlockAddress& block,
                                WindowHandle self);
