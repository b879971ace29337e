// Bringing the machine up and down in its fixed order: the main window, the
// video, sound and keyboard devices, the memory blocks, the program's tool
// windows and the core; shutdown in reverse.
#pragma once

#include <vector>

#include "core/front_end.h"
#include "platform/platform.h"

// What the program around the machine brings to its start-up. A program made
// of the machine alone leaves the window procedure and the hooks empty.
struct ProgramParts {
  FrontEnd* frontEnd = nullptr;
  MainWindowProc windowProc = nullptr;
  std::vector<MenuEntry> menu;
  std::vector<Accelerator> accelerators;
  void (*createToolWindows)() = nullptr;
  void (*destroyToolWindows)() = nullptr;
};

// What start-up came to; a failing step has shown its own message.
enum StartupResult : int {
  startupDone = 0,
  startupVideoFailed = 1,
  startupSoundFailed = 2,
  startupInputFailed = 3,
  startupBlocksFailed = 10,
  startupCoreFailed = 11,
};

// Connects the program and brings every machine record back to its
// start-of-process state, so that one process may run the machine more than
// once (the runner's sessions, the tests).
void installProgram(const ProgramParts& parts);
void resetMachineRecords();

// The main window "Orvandine" with the program's menus; says so when it fails.
bool createMainWindow();
StartupResult initSubsystems();
int initCore();  // 0, or 1 when the mapper plug-in could not be loaded
// Everything initSubsystems brought up, whatever point it reached; the main
// window stays.
void shutdownSubsystems();
