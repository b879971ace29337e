#include "app/shell.h"

#include <cstring>

#include "core/machine_state.h"

char imagePath[imagePathSize] = {};
bool openAtStart = false;
Dialog* toolWindows[toolWindowCount] = {};
bool runInBackground = false;

WindowHandle mainWindow() { return platform().mainWindow(); }

BoxResult showBox(const std::string& text, BoxKind kind) {
  return platform().messageBox(mainWindow(), text, "Orvandine", kind);
}

BoxResult reportError(const std::string& text) {
  bool wasRunning = machine.running;
  machine.running = false;
  BoxResult result = showBox(text);
  machine.running = wasRunning;
  return result;
}

void pumpMessages() { platform().pumpPending(); }

void setImagePath(const std::string& path) {
  std::strncpy(imagePath, path.c_str(), imagePathSize - 1);
  imagePath[imagePathSize - 1] = '\0';
}
