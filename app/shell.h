// Application-wide values of the shell and the one way errors are shown.
#pragma once

#include <string>

#include "platform/platform.h"

constexpr int imagePathSize = 260;
constexpr int toolWindowCount = 12;

extern char imagePath[imagePathSize];
extern bool openAtStart;
extern Dialog* toolWindows[toolWindowCount];
extern bool runInBackground;

WindowHandle mainWindow();
BoxResult reportError(const std::string& text);
// A box owned by the main window with the caption "Orvandine", shown directly.
BoxResult showBox(const std::string& text, BoxKind kind = BoxKind::ok);
void pumpMessages();
void setImagePath(const std::string& path);  // cut to what imagePath holds
