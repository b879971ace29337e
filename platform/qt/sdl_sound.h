// The sound device over SDL2 audio: a looping ring of 16-bit mono samples at
// 44100 Hz that the audio callback plays continuously from its own cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound_ring.h"

class SdlSoundDevice : public SoundDevice {
 public:
  SdlSoundDevice() = default;
  ~SdlSoundDevice() override;

  bool open() override;
  bool setPriority() override { return device_ != 0; }
  bool createPrimary() override { return device_ != 0; }
  bool setFormat() override;
  bool createRing(uint32_t bytes) override;
  bool play() override;
  void stop() override;
  bool lock(uint32_t offset, uint32_t bytes, bool entireRing, SoundLock& out) override;
  bool unlock(const SoundLock& parts) override;

  // The driver in use ("pulseaudio", "alsa", "dummy", ...), empty before open.
  std::string driverName() const { return driver_; }
  // True when no real device could be opened and SDL's silent driver plays instead.
  bool usesFallback() const { return fallback_; }
  // What the audio callback does: the next bytes of the ring, looping.
  void fillFromRing(uint8_t* out, int bytes);
  uint32_t playCursor() const { return playCursor_; }

 private:
  bool openWith(const char* driver);
  void close();

  uint32_t device_ = 0;
  bool subsystem_ = false;
  bool fallback_ = false;
  std::string driver_;
  SoundRing ring_;
  uint32_t playCursor_ = 0;
};
