#include "core/timing_model.h"

#include "core/bus.h"
#include "core/front_end.h"

void applyTimingModel(bool exact) {
  machine.exactTiming = exact;
  settingChanged(ShownSetting::timingModel);
}

void selectTimingModel(bool exact) {
  if (exact == exactTiming()) return;
  const bool wasRunning = machine.running;
  machine.running = false;
  applyTimingModel(exact);
  if (!machine.imageLoaded) return;
  hardReset();
  // The frame loop of the old model returns; the run loop starts the new one.
  if (wasRunning) machine.statusFlags |= restartRequest;
}
