#include "core/tv_system.h"

#include "apu/apu.h"
#include "core/bus.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/timing_model.h"
#include "nsf/music_player.h"
#include "ppu/video_options.h"

void selectMode(int mode) {
  machine.running = false;
  machine.statusFlags =
      static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | mode | restartRequest);
  switchMode(mode);
  // The exact machine's clock, PPU and sound unit are built for one system,
  // and a music file's song is told the system when it starts.
  if ((exactTiming() || musicLoaded()) && machine.imageLoaded) hardReset();
}

void switchMode(int mode) {
  if (mode != tvNtsc && mode != tvPal) {
    reportError("Bad mode (switchMode)");
    return;
  }
  settingChanged(ShownSetting::tvSystem);
  setWindowSize(windowScale, (mode == tvPal || showAllLines) ? 240 : 224);
  initApu();
}
