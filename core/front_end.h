// How the machine reaches the user. The program around the machine installs
// its front end at start-up; the machine never calls the program directly.
#pragma once

#include <string>

#include "platform/platform.h"

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual BoxResult showBox(const std::string& text, BoxKind kind) = 0;
  // Lets the windows handle what waits for them, between two frames.
  virtual void pumpMessages() = 0;
};

// Without a front end nothing is shown (questions answer No) and nothing is pumped.
void installFrontEnd(FrontEnd* frontEnd);

BoxResult showBox(const std::string& text, BoxKind kind = BoxKind::ok);
// A box while the run is held: `running` is cleared while it is open.
BoxResult reportError(const std::string& text);
void pumpMessages();
