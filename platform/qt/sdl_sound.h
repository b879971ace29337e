// The sound device over SDL2 audio, 16-bit mono at 44100 Hz. The emulator
// writes each frame's samples into the ring; what it hands back goes into a
// stream that the audio callback plays at the card's own clock, so every
// sample is played once, in order. A lock of the whole ring is how the
// emulator silences it: the stream then fades out instead of playing on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound_ring.h"
#include "platform/sound_stream.h"

class SdlSoundDevice : public SoundDevice {
 public:
  // `volume`: percent (0-100) of each sample that is played.
  explicit SdlSoundDevice(int volume = 100) : volume_(volume) {}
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
  // What the audio callback does: the next samples of the stream.
  void fillFromStream(uint8_t* out, int bytes);
  const SoundStream& stream() const { return stream_; }

 private:
  bool openWith(const char* driver);
  void close();

  uint32_t device_ = 0;
  bool subsystem_ = false;
  bool fallback_ = false;
  int volume_;
  std::string driver_;
  SoundRing ring_;
  SoundStream stream_;
};
