#include "app/shell.h"

#include "app/input_recording.h"
#include "app/main_window.h"
#include "app/recent_images.h"
#include "app/time_tools.h"
#include "tools/companion_link.h"
#include "tools/live_refresh.h"

bool openAtStart = false;
Dialog* toolWindows[toolWindowCount] = {};
bool runInBackground = false;

WindowHandle mainWindow() { return platform().mainWindow(); }

BoxResult ShellFrontEnd::showBox(const std::string& text, BoxKind kind) {
  return platform().messageBox(mainWindow(), text, "Orvandine", kind);
}

void ShellFrontEnd::pumpMessages() {
  refreshLiveViewers();
  timeToolsAfterFrame();
  platform().pumpPending();
}

void ShellFrontEnd::showNotice(const std::string& text) { platform().showNotice(text); }

void resetShellRecords() {
  openAtStart = false;
  for (Dialog*& window : toolWindows) window = nullptr;
  savedRunning = false;
  runInBackground = false;
  suiteWindow = 0;
  resetLiveRefresh();
  resetTimeTools();
  resetInputRecording();
  recentImages.clear();
}
