// The serial EEPROMs of Bandai's boards: the 24C02 (256 bytes; a device
// address byte, then a word address, pages of 8) and the 24C01 (128 bytes;
// one byte of 7-bit address and read bit, pages of 4). The board drives the
// clock (SCL) and data (SDA) lines from a register and reads the chip's data
// output back. A start (SDA falling while SCL is high) begins a transfer, a
// stop (SDA rising while SCL is high) ends it; bits are taken on SCL rising,
// and the chip answers each byte it takes with a low acknowledge bit.
#pragma once

#include <cstdint>

class SerialEeprom {
 public:
  void attach(uint8_t* memory, bool is24c01) {
    memory_ = memory;
    small_ = is24c01;
  }
  void setLines(bool scl, bool sda) {
    if (scl_ && scl && sda_ != sda) {
      sda ? stop() : start();
    } else if (!scl_ && scl) {
      rising(sda);
    } else if (scl_ && !scl) {
      falling();
    }
    scl_ = scl;
    sda_ = sda;
  }
  bool output() const { return out_; }
  unsigned bytes() const { return small_ ? 128 : 256; }

  template <class Io>
  void describe(Io& io) {
    io(phase_)(bits_)(shift_)(address_)(ack_)(scl_)(sda_)(out_);
  }

 private:
  enum Phase : uint8_t { idle, device, word, writing, reading };
  enum Ack : uint8_t { none, pending, driving, clocked };

  uint8_t& at(unsigned address) { return memory_[address & (bytes() - 1)]; }

  void start() {
    phase_ = device;
    bits_ = 0;
    ack_ = none;
    out_ = true;
  }
  void stop() {
    phase_ = idle;
    ack_ = none;
    out_ = true;
  }

  void takeByte() {
    switch (phase_) {
      case device:
        if (small_) {
          address_ = shift_ >> 1;
          phase_ = (shift_ & 1) ? reading : writing;
        } else if ((shift_ & 0xF0) == 0xA0) {
          phase_ = (shift_ & 1) ? reading : word;
        } else {
          phase_ = idle;
          return;
        }
        break;
      case word:
        address_ = shift_;
        phase_ = writing;
        break;
      default: {
        at(address_) = shift_;
        const uint8_t page = small_ ? 3 : 7;
        address_ = static_cast<uint8_t>((address_ & ~page) | ((address_ + 1) & page));
        break;
      }
    }
    ack_ = pending;
  }

  void rising(bool sda) {
    if (ack_ == driving) {
      ack_ = clocked;
      return;
    }
    if (phase_ == reading) {
      if (bits_ < 8) {
        ++bits_;
      } else if (!sda) {  // the master's acknowledge: the next byte
        address_ = static_cast<uint8_t>(address_ + 1);
        bits_ = 0;
      } else {
        phase_ = idle;
      }
      return;
    }
    if (phase_ == idle) return;
    shift_ = static_cast<uint8_t>(shift_ << 1 | sda);
    if (++bits_ == 8) {
      bits_ = 0;
      takeByte();
    }
  }

  void falling() {
    if (ack_ == pending) {
      out_ = false;
      ack_ = driving;
      return;
    }
    if (ack_ == clocked) ack_ = none;
    if (phase_ == reading)
      out_ = bits_ < 8 ? (at(address_) >> (7 - bits_)) & 1 : true;
    else
      out_ = true;
  }

  uint8_t* memory_ = nullptr;
  bool small_ = false;
  Phase phase_ = idle;
  uint8_t bits_ = 0;
  uint8_t shift_ = 0;
  uint8_t address_ = 0;
  Ack ack_ = none;
  bool scl_ = false;
  bool sda_ = false;
  bool out_ = true;
};
