/*
 * Carries the machine's requests to the platform: boxes and choices get the main window as owner,
 * while notices and the frame rate are passed on as text. It also holds the shell's global
 * records, which resetShellRecords puts back together with those of the time tools, input
 * recording and scripts.
 */
#include "app/shell.h"

#include <cstdio>

#include "app/input_recording.h"
#include "app/main_window.h"
#include "app/menu_marks.h"
#include "app/recent_images.h"
#include "app/script_session.h"
#include "app/time_tools.h"
#include "cart/image_source.h"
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

void ShellFrontEnd::settingChanged(ShownSetting setting) { showSettingMarks(setting); }

void ShellFrontEnd::frameRateMeasured(int framesPerSecond, bool badOpcode) {
  char text[64];
  // Both formats take the same two arguments, giving "Orvandine 60 fps" with or without the note.
  // Even the longest int fits the buffer.
  std::snprintf(text, sizeof text, badOpcode ? "%s %d fps - Bad Op Found" : "%s %d fps",
                "Orvandine", framesPerSecond);
  platform().setTitle(text + patchTitleNote());
}

int ShellFrontEnd::chooseItem(const std::string& text, const std::vector<std::string>& items) {
  return platform().chooseItem(mainWindow(), text, "Orvandine", items);
}

void resetShellRecords() {
  openAtStart = false;
  // Only forgets the pointers; dialogs that still exist must go through destroyToolWindows first.
  for (Dialog*& window : toolWindows) window = nullptr;
  savedRunning = false;
  runInBackground = false;
  suiteWindow = 0;
  resetLiveRefresh();
  resetTimeTools();
  resetInputRecording();
  recentImages.clear();
  resetScriptSession();
}
