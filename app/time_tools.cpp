#include "app/time_tools.h"

#include "app/input_recording.h"
#include "app/main_window.h"
#include "apu/sound_output.h"
#include "core/frame_scheduler.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "input/movie_player.h"
#include "input/pads.h"
#include "state/rewind_ring.h"

namespace {

struct TimeTools {
  RewindRing ring{rewindStates};
  long long frame = 0;  // the frame boundary the machine stands at
  bool rewinding = false;
  long long rewindPosition = 0;  // the frame shown while rewinding
  bool rewindRefused = false;    // said once per press while recording
  bool keepStates = true;
};

TimeTools& tools() {
  static TimeTools instance;
  return instance;
}

void keepState(TimeTools& t) {
  if (t.keepStates && t.frame % rewindInterval == 0) t.ring.push(t.frame);
}

// One frame further back per frame shown, so the past goes by at play speed.
// The newest state at or before that frame is loaded at every step, also
// between two states: the next frame then runs from it again and the picture
// holds still until the next state.
void stepBack(TimeTools& t) {
  if (!t.rewinding) {
    t.rewinding = true;
    t.rewindPosition = t.frame;
  }
  if (t.ring.size() == 0) return;
  t.rewindPosition -= 1;
  while (t.ring.size() > 1 && t.ring.newestFrame() > t.rewindPosition) t.ring.dropNewest();
  if (t.rewindPosition < t.ring.newestFrame()) t.rewindPosition = t.ring.newestFrame();
  if (t.ring.restoreNewest()) t.frame = t.ring.newestFrame();
}

void refuseRewind(TimeTools& t) {
  if (t.rewindRefused) return;
  t.rewindRefused = true;
  reportError(
      "Rewind is off while input is being recorded: the recording would no longer match the "
      "game. Stop Recording first.");
}

}  // namespace

bool scriptAsksFastForward = false;

void timeToolsAfterFrame() {
  TimeTools& t = tools();
  recordFrame();
  const bool rewindHeld = keyDownAtLastPoll(rewindKey);
  if (!rewindHeld) t.rewindRefused = false;
  // A movie plays its frames in order: rewinding would leave it behind.
  const bool rewind = rewindHeld && machine.running && !recordingInput() && !moviePlaying();
  if (rewindHeld && recordingInput()) refuseRewind(t);

  // A frame has run: after a step back, from the state that step loaded.
  t.frame += 1;
  if (rewind) {
    stepBack(t);
  } else {
    t.rewinding = false;
    keepState(t);
  }
  const bool fast =
      !rewind && machine.running && (keyDownAtLastPoll(fastForwardKey) || scriptAsksFastForward);
  setFastForward(fast);
  muteSound(fast || rewind);
}

void advanceOneFrame() {
  if (machine.running || !machine.imageLoaded) return;
  muteSound(true);
  runOneFrame();
  muteSound(false);
  // A Run command that came in during the frame's message pump.
  if (machine.running) runLoop();
}

void forgetRewindStates() {
  TimeTools& t = tools();
  t.ring.clear();
  t.frame = 0;
  t.rewinding = false;
}

void keepRewindStates(bool on) {
  tools().keepStates = on;
  if (!on) forgetRewindStates();
}

void resetTimeTools() {
  forgetRewindStates();
  tools().rewindRefused = false;
  tools().keepStates = true;
  framePacing.unpaced = false;
  scriptAsksFastForward = false;
}
