/*
 * Brings the program up, runs its message loop and takes it down again. appMain installs the
 * shell, reads the settings and the command line, and calls runMainWindow, which makes the window,
 * starts the subsystems and undoes both at the end. An image named on the command line is only
 * noted at first and loaded as the last step of finishStartup.
 */
#include "app/startup.h"

#include "app/config_file.h"
#include "app/desktop_settings.h"
#include "app/exchange_commands.h"
#include "app/input_recording.h"
#include "app/main_window.h"
#include "app/menu_table.h"
#include "app/recent_images.h"
#include "app/shell.h"
#include "cart/battery_ram.h"
#include "cart/cheats.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/breakpoint_file.h"
#include "core/debugger.h"
#include "core/image_symbols.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "core/timing_model.h"
#include "core/tv_system.h"
#include "input/pads.h"
#include "ppu/video_options.h"
#include "state/save_slot.h"
#include "state/save_state.h"
#include "tools/debugger_window.h"
#include "tools/tool_window_table.h"

namespace {
// Static, because installProgram is given its address and the front end must outlive appMain's
// calls.
ShellFrontEnd shellFrontEnd;
}

void installShell() {
  installProgram(ProgramParts{&shellFrontEnd, mainWindowProc, mainMenu(), acceleratorTable(),
                              createToolWindows, destroyToolWindows});
  resetShellRecords();
  setDebugStopListener(debuggerStopped);
}

void takeCommandLine(const std::string& commandLine) {
  if (commandLine.empty()) return;
  std::string path = commandLine;
  // Removes one pair of quotes around the whole text. The length test keeps a lone quote from
  // counting as both ends.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  if (path.size() >= imagePathSize) {
    // Cutting the path could open another file; refuse it instead.
    showBox("The image path is too long: " + path);
    return;
  }
  setImagePath(path);
  // Only a note: loading has to wait until finishStartup has set up the TV system, timing and
  // menus.
  openAtStart = true;
}

int appMain(const std::string& commandLine) {
  installShell();
  useBreakpointFiles(true);
  useCheatFiles(true);
  useUserLabelFile(true);
  loadConfig();
  loadDesktopSettings();
  takeCommandLine(commandLine);
  int status = runMainWindow();
  // Reached after a failed start too, since runMainWindow returns its status here in either case.
  saveConfig();
  saveDesktopSettings();
  return status;
}

int startSubsystems() {
  // A failure is only reported here; runMainWindow still shuts the subsystems down and destroys
  // the window.
  if (StartupResult failed = initSubsystems(); failed != startupDone) {
    showBox("You saw the error Msg, cleaning up now, then closing");
    return failed;
  }
  platform().showMainWindow();
  finishStartup();
  return startupDone;
}

int runMainWindow() {
  if (!createMainWindow()) return startupVideoFailed;
  int status = startSubsystems();
  if (status == startupDone) {
    status = platform().runMessageLoop();
    // Done while the main window still exists, and only after a start that succeeded; appMain
    // saves the settings later.
    keepDesktopSettings();
  }
  shutdownSubsystems();
  platform().destroyMainWindow();
  return status;
}

void finishStartup() {
  // What replacements of a run that was killed left behind.
  removeLeftoverConfigFile();
  removeLeftoverStateFiles();
  removeLeftoverBatteryFiles();
  platform().acceptDroppedFiles();
  switchMode(tvSystem());
  applyTimingModel(exactTiming());
  selectSaveSlot(0);
  setPadMode(0, padMode[0]);
  setPadMode(1, padMode[1]);
  for (const std::vector<int>& group : menuRadioGroups()) platform().setRadioGroup(group);
  showRecordingInMenu();
  selectWindowScale(windowScale);
  showRecentImages();
  takePaletteSetting();
  placeMainWindow();
  if (openAtStart) {
    loadImage();
    // Does nothing when the load failed, so a refused image does not enter the list.
    rememberLoadedImage();
    showImageTitle();
  }
}

void createToolWindows() {
  // Rows not made at the start leave their entry null.
  for (const ToolWindowRow& row : toolWindowTable())
    if (row.madeAtStart)
      toolWindows[row.window] = platform().createDialog(row.dialogTemplate(), row.proc);
}

void destroyToolWindows() {
  // By reference, so that each entry becomes null once its dialog is gone and a second call finds
  // nothing to destroy.
  for (Dialog*& window : toolWindows) {
    if (!window) continue;
    platform().destroyDialog(window);
    window = nullptr;
  }
}
