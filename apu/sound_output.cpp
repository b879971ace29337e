#include "apu/sound_output.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "apu/sample_buffer.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "platform/platform.h"

bool soundEnabled = true;

namespace {

constexpr uint32_t ringBytes = 5880;      // four NTSC frames of 735 samples
constexpr int32_t scratchSamples = 4410;  // a tenth of a second

std::unique_ptr<SoundDevice> device;
bool ringCreated = false;
bool muted = false;
uint32_t writePosition = 0;

void advance(int32_t samples) {
  writePosition += 2 * static_cast<uint32_t>(samples);
  if (writePosition >= ringBytes) writePosition -= ringBytes;
}

}  // namespace

int initSound() {
  closeSound();
  writePosition = 0;
  device = platform().createSoundDevice();
  if (!device || !device->open()) {
    device.reset();
    showBox("DirectSoundCreate failed");
    return 1;
  }
  if (!device->setPriority()) {
    reportError("SetCooperativeLevel failed, Somthing must be hogging the sound");
    return 2;
  }
  if (!device->createPrimary()) {
    reportError("Primary CreateSoundBuffer failed");
    return 3;
  }
  if (!device->setFormat()) {
    reportError("Primary SetFormat Failed");
    return 4;
  }
  if (!device->createRing(ringBytes)) {
    reportError("Back CreateSoundBuffer failed");
    return 5;
  }
  ringCreated = true;
  if (!device->play()) {
    reportError("Back play Failed");
    return 6;
  }
  return 0;
}

void closeSound() {
  ringCreated = false;
  muted = false;
  device.reset();
}

void fillSoundBuffer() {
  constexpr uint32_t bytesPerSecond = 88200;
  const uint32_t framesPerSecond = tvSystem() == tvPal ? 50 : 60;
  const uint32_t bytesPerFrame = (bytesPerSecond / framesPerSecond + 1) & ~1u;
  // Exactly the samples the frame produced go out: a lock of a whole frame
  // would hand the device the stale end of the ring whenever a frame makes
  // one sample less.
  const uint32_t bytes =
      std::min(2 * static_cast<uint32_t>(sampleBuffer.samplesAvailable()), bytesPerFrame);
  int16_t scratch[scratchSamples];
  if (soundEnabled && !muted && bytes != 0) {
    SoundLock parts;
    if (ringCreated && device->lock(writePosition, bytes, false, parts)) {
      advance(sampleBuffer.readSamples(reinterpret_cast<int16_t*>(parts.part1),
                                       static_cast<int32_t>(parts.bytes1 / 2), false));
      if (parts.part2)
        advance(sampleBuffer.readSamples(reinterpret_cast<int16_t*>(parts.part2),
                                         static_cast<int32_t>(parts.bytes2 / 2), false));
      if (!device->unlock(parts)) reportError("Error unlocking");
    }
  }
  // Nothing of this frame is left for the next one.
  while (sampleBuffer.readSamples(scratch, scratchSamples, false) != 0) {
  }
}

void silenceSound() {
  if (!soundEnabled || !ringCreated) return;
  SoundLock parts;
  if (!device->lock(0, 0, true, parts)) return;
  std::memset(parts.part1, 0, parts.bytes1);
  if (!device->unlock(parts)) reportError("Error unlocking");
}

void muteSound(bool on) {
  if (on && !muted) silenceSound();
  muted = on;
}

void setSoundPlaying(bool on) {
  if (!ringCreated) return;
  if (on)
    device->play();
  else
    device->stop();
}

// The position in the ring where the next frame's samples go.
uint32_t soundWritePosition() { return writePosition; }
