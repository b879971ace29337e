// How the machine reaches the user. The program around the machine installs
// its front end at start-up; the machine never calls the program directly.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// The machine's settings that the program around it shows (as menu marks).
enum class ShownSetting { tvSystem, saveSlot, videoScale, padModes, timingModel };

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual BoxResult showBox(const std::string& text, BoxKind kind) = 0;
  // Lets the windows handle what waits for them, between two frames.
  virtual void pumpMessages() = 0;
  // A short word to the user that needs no answer ("State 3 saved"); a front
  // end without a place for it lets it go.
  virtual void showNotice(const std::string&) {}
  // One of the settings it shows changed; the new value is in force.
  virtual void settingChanged(ShownSetting) {}
  // Once a second while frames run: how many ran in the last second, and
  // whether an undefined opcode has run (shown only for NTSC frames).
  virtual void frameRateMeasured(int /*framesPerSecond*/, bool /*badOpcode*/) {}
  // One of the items, chosen by the user (a list); -1 when none is.
  virtual int chooseItem(const std::string&, const std::vector<std::string>&) { return -1; }
};

// Without a front end nothing is shown (questions answer No) and nothing is pumped.
void installFrontEnd(FrontEnd* frontEnd);

BoxResult showBox(const std::string& text, BoxKind kind = BoxKind::ok);
// A box while the run is held: `running` is cleared while it is open.
BoxResult reportError(const std::string& text);
void pumpMessages();
void showNotice(const std::string& text);
void settingChanged(ShownSetting setting);
void frameRateMeasured(int framesPerSecond, bool badOpcode);
// A choice while the run is held, as reportError holds it; -1 when none is made.
int chooseItem(const std::string& text, const std::vector<std::string>& items);
