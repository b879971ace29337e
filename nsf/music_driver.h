// The player's own 6502 program, in a page of its own at $4100: it quiets the
// 2A03 as the NSF format asks, calls the file's init routine with the song
// (0 up) in A and the TV system (0 NTSC, 1 PAL) in X, then waits on the play
// timer's register and calls the play routine each time it says so.
#pragma once

#include <cstdint>

constexpr uint16_t driverAddress = 0x4100;
// Reads with bit 7 set while a call of play is due, and then count as that call.
constexpr uint16_t playTimerRegister = 0x41F0;

struct DriverCall {
  uint16_t initAddress;
  uint16_t playAddress;
  uint8_t song;  // 0 up
  uint8_t tv;    // 0 NTSC, 1 PAL
  bool callsPlay;
};

// Writes the program into `page`, the 256 bytes at $4100.
void writeDriver(uint8_t (&page)[256], const DriverCall& call);
