// Values of the program around the machine: its tool windows, its options,
// and the front end through which the machine talks to the user.
#pragma once

#include "core/front_end.h"
#include "platform/platform.h"

constexpr int toolWindowCount = 12;

// The tool windows by their place in toolWindows.
enum ToolWindow : int {
  toolRegisterView = 0,
  toolNameTableViewer = 1,
  toolTileViewer = 2,
  toolImageInformation = 3,
  toolDump = 4,
  toolBankPointers = 5,
  toolSpriteViewer = 6,
  toolMemorySearch = 7,
  toolTileLaunch = 8,
  toolPadInput = 9,
  toolOptions = 10,
  toolVideoOptions = 11,
};

extern bool openAtStart;
extern Dialog* toolWindows[toolWindowCount];
// The debugger's window, made the first time it is opened.
extern Dialog* debuggerWindow;
extern bool runInBackground;

WindowHandle mainWindow();

// Boxes owned by the main window with the caption "Orvandine"; the pump runs
// the platform's waiting messages.
class ShellFrontEnd : public FrontEnd {
 public:
  BoxResult showBox(const std::string& text, BoxKind kind) override;
  void pumpMessages() override;
  void showNotice(const std::string& text) override;
  int chooseItem(const std::string& text, const std::vector<std::string>& items) override;
};

// The shell's own records back to their start-of-process state.
void resetShellRecords();
