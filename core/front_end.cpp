/*
 * Passes the machine's messages, questions and notices on to the one front end installed, or gives
 * a fixed answer when there is none. The two calls that hold the run save `running` and put it
 * back after the user has answered.
 */
#include "core/front_end.h"

#include "core/machine_state.h"

namespace {
// Borrowed, never deleted here, so the front end must stay alive while it is installed.
FrontEnd* installed = nullptr;
}

void installFrontEnd(FrontEnd* frontEnd) { installed = frontEnd; }

BoxResult showBox(const std::string& text, BoxKind kind) {
  // With nobody to ask, a plain message counts as acknowledged, while any other kind of box gets
  // No.
  if (!installed) return kind == BoxKind::ok ? BoxResult::ok : BoxResult::no;
  return installed->showBox(text, kind);
}

BoxResult reportError(const std::string& text) {
  bool wasRunning = machine.running;
  machine.running = false;
  BoxResult result = showBox(text);
  machine.running = wasRunning;
  return result;
}

void pumpMessages() {
  if (installed) installed->pumpMessages();
}

void showNotice(const std::string& text) {
  if (installed) installed->showNotice(text);
}

void settingChanged(ShownSetting setting) {
  if (installed) installed->settingChanged(setting);
}

void frameRateMeasured(int framesPerSecond, bool badOpcode) {
  if (installed) installed->frameRateMeasured(framesPerSecond, badOpcode);
}

int chooseItem(const std::string& text, const std::vector<std::string>& items) {
  // Returning before `running` is touched leaves the run undisturbed when there is nobody to
  // choose.
  if (!installed) return -1;
  bool wasRunning = machine.running;
  machine.running = false;
  const int chosen = installed->chooseItem(text, items);
  machine.running = wasRunning;
  return chosen;
}
