#include "core/timing_model.h"

#include "core/bus.h"
#include "core/exact_ppu_port.h"
#include "core/front_end.h"
#include "platform/command_ids.h"
#include "platform/platform.h"

const char* const exactTimingUnavailable =
    "Exact timing needs the dot-based PPU, which this build does not have.";

bool exactTimingAvailable() { return dotPpu.runTo != nullptr; }

void applyTimingModel(bool exact) {
  machine.exactTiming = exact;
  platform().checkMenuItem(cmdExactTiming, exact);
}

void selectTimingModel(bool exact) {
  if (exact == exactTiming()) return;
  if (exact && !exactTimingAvailable()) {
    reportError(exactTimingUnavailable);
    return;
  }
  const bool wasRunning = machine.running;
  machine.running = false;
  applyTimingModel(exact);
  if (!machine.imageLoaded) return;
  hardReset();
  // The frame loop of the old model returns; the run loop starts the new one.
  if (wasRunning) machine.statusFlags |= restartRequest;
}
