/*
 * Plays samples through one SDL audio device, by way of a stream that SDL's callback drains.
 * open() has to succeed first, then createRing() and play(); after that the caller repeats lock(),
 * fills the ring parts and calls unlock(), which copies them into the stream. The callback runs on
 * SDL's own thread, so the methods here change the stream only under the SDL device lock, which
 * lock() takes and unlock() gives back.
 */
#include "platform/qt/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int sampleRate = 44100;
// At 44100 Hz, 512 samples last about 11.6 ms.
constexpr Uint16 callbackSamples = 512;

void audioCallback(void* user, Uint8* stream, int bytes) {
  static_cast<SdlSoundDevice*>(user)->fillFromStream(stream, bytes);
}

}  // namespace

// Closing ends the callback before the stream it reads is destroyed.
SdlSoundDevice::~SdlSoundDevice() { close(); }

bool SdlSoundDevice::openWith(const char* driver) {
  // The program handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Override priority lets this choice win over a driver named in the environment.
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = callbackSamples;
  wanted.callback = audioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  return true;
}

bool SdlSoundDevice::open() {
  if (device_) return true;
  if (openWith(nullptr)) return true;
  // Copied now, because the second attempt can replace SDL's error text.
  std::string reason = SDL_GetError();
  fallback_ = true;
  // A machine without a sound card still runs, silently.
  if (!openWith("dummy")) {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    fallback_ = false;
    return false;
  }
  std::fprintf(stderr, "orvandine: no audio device could be opened (%s); sound is discarded\n",
               reason.c_str());
  return true;
}

void SdlSoundDevice::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  // The next device tries the real drivers again.
  if (fallback_) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

bool SdlSoundDevice::setFormat() { return device_ != 0; }

bool SdlSoundDevice::createRing(uint32_t bytes) {
  if (!device_) return false;
  SDL_LockAudioDevice(device_);
  bool created = ring_.create(bytes);
  stream_.silence();
  SDL_UnlockAudioDevice(device_);
  return created;
}

bool SdlSoundDevice::play() {
  if (!device_ || ring_.size() == 0) return false;
  // SDL opens a device paused, so the callback's sound starts only here.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSoundDevice::stop() {
  if (device_) SDL_PauseAudioDevice(device_, 1);
}

void SdlSoundDevice::fillFromStream(uint8_t* out, int bytes) {
  if (bytes <= 0) return;
  // SDL asks for whole samples of the format it was given.
  auto* samples = reinterpret_cast<int16_t*>(out);
  const uint32_t count = static_cast<uint32_t>(bytes) / 2;
  stream_.read(samples, count);
  // Full volume needs no scaling. At 50 percent a sample of -1001 becomes -500, as integer
  // division drops the fraction.
  if (volume_ >= 100) return;
  for (uint32_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(samples[i] * volume_ / 100);
}

bool SdlSoundDevice::lock(uint32_t offset, uint32_t bytes, bool entireRing, SoundLock& out) {
  if (!device_) return false;
  // After a success this stays held past the return and keeps the callback out, so an unlock() has
  // to follow soon.
  SDL_LockAudioDevice(device_);
  if (ring_.lock(offset, bytes, entireRing, out)) return true;
  SDL_UnlockAudioDevice(device_);
  return false;
}

bool SdlSoundDevice::unlock(const SoundLock& parts) {
  // Without a ring lock there is no device lock to give back.
  if (!ring_.locked()) return false;
  if (ring_.wholeRingLocked()) {
    stream_.silence();
  } else {
    // Byte counts are halved into 16-bit samples, and the first part goes before the second to
    // keep their order.
    stream_.write(reinterpret_cast<const int16_t*>(parts.part1), parts.bytes1 / 2);
    if (parts.part2) stream_.write(reinterpret_cast<const int16_t*>(parts.part2), parts.bytes2 / 2);
  }
  ring_.unlock();
  SDL_UnlockAudioDevice(device_);
  return true;
}
