// Values of the program around the machine: its tool windows, its options,
// and the front end through which the machine talks to the user.
#pragma once

#include "core/front_end.h"
#include "platform/platform.h"
#include "tools/tool_window_table.h"

extern bool openAtStart;
// By ToolWindow; empty until made.
extern Dialog* toolWindows[toolWindowCount];
extern bool runInBackground;

WindowHandle mainWindow();

// Boxes owned by the main window with the caption "Orvandine"; the pump runs
// the platform's waiting messages.
class ShellFrontEnd : public FrontEnd {
 public:
  BoxResult showBox(const std::string& text, BoxKind kind) override;
  void pumpMessages() override;
  void showNotice(const std::string& text) override;
  void settingChanged(ShownSetting setting) override;
  void frameRateMeasured(int framesPerSecond, bool badOpcode) override;
  int chooseItem(const std::string& text, const std::vector<std::string>& items) override;
};

// The shell's own records back to their start-of-process state.
void resetShellRecords();
