// The game's side of a Bandai board's serial EEPROM lines: SCL and SDA
// written through register $D at $800D, the chip's data seen in bit 4 of a
// read at $6000. Whole start, stop, byte and acknowledge sequences, as a
// game's save routine sends them.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

class EepromLines {
 public:
  using Write = std::function<void(uint16_t address, uint8_t value)>;
  using Read = std::function<uint8_t(uint16_t address)>;

  EepromLines(Write write, Read read) : write_(std::move(write)), read_(std::move(read)) {}

  void start() {
    set(0, 1);
    set(1, 1);
    set(1, 0);
    set(0, 0);
  }
  void stop() {
    set(0, 0);
    set(1, 0);
    set(1, 1);
  }
  // Sends a byte; true when the chip acknowledged it.
  bool send(uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) clock((byte >> bit) & 1);
    return !clock(1);
  }
  // Takes a byte; without an acknowledge it is the last of the read.
  uint8_t receive(bool acknowledge = false) {
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte = static_cast<uint8_t>(byte << 1 | clock(1));
    clock(!acknowledge);
    return byte;
  }

 private:
  void set(bool scl, bool sda) { write_(0x800D, static_cast<uint8_t>(0x80 | scl << 5 | sda << 6)); }
  // One clock with SDA at `sda`; what the chip shows while SCL is high.
  bool clock(bool sda) {
    set(0, sda);
    set(1, sda);
    const bool seen = read_(0x6000) & 0x10;
    set(0, sda);
    return seen;
  }

  Write write_;
  Read read_;
};
