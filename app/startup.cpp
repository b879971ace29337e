#include "app/startup.h"

#include "app/config_file.h"
#include "app/main_window.h"
#include "app/menu_table.h"
#include "app/shell.h"
#include "apu/sound_output.h"
#include "cart/host_table.h"
#include "cart/image.h"
#include "cart/mapper_plugin.h"
#include "core/bus.h"
#include "core/cpu_log.h"
#include "core/machine_state.h"
#include "core/memory_blocks.h"
#include "input/pads.h"
#include "ppu/renderer.h"
#include "ppu/video_options.h"
#include "ppu/video_output.h"
#include "tools/tool_window_templates.h"

namespace {
constexpr Rect initialWindow{150, 150, 150 + 256, 150 + 240};
}

void takeCommandLine(const std::string& commandLine) {
  if (commandLine.empty()) return;
  std::string path = commandLine;
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  if (path.size() >= imagePathSize) {
    // Cutting the path could open another file; refuse it instead.
    showBox("The image path is too long: " + path);
    return;
  }
  setImagePath(path);
  openAtStart = true;
}

int appMain(const std::string& commandLine) {
  loadConfig();
  takeCommandLine(commandLine);
  int status = runMainWindow();
  saveConfig();
  return status;
}

int runMainWindow() {
  if (!platform().createMainWindow("Orvandine", initialWindow, mainMenu(), acceleratorTable(),
                                   mainWindowProc)) {
    reportError("Error creating the window, close appication now");
    return 1;
  }
  int status;
  if (int failed = initSubsystems(); failed != 0) {
    showBox("You saw the error Msg, cleaning up now, then closing");
    status = failed;
  } else {
    platform().showMainWindow();
    finishStartup();
    status = platform().runMessageLoop();
  }
  shutdownSubsystems();
  platform().destroyMainWindow();
  return status;
}

int initSubsystems() {
  if (initVideo() != 0) return 1;
  if (initSound() != 0) return 2;
  if (initInput() != 0) return 3;
  if (createMachineBlocks() != 0) return 10;
  createToolWindows();
  if (initCore() != 0) return 11;
  return 0;
}

int initCore() {
  machine.running = false;
  fillHostTable();
  if (loadMapperPlugin() != 0) return 1;
  buildRendererTables();
  buildOpenBusTable();
  initPageTables();
  return 0;
}

void finishStartup() {
  platform().acceptDroppedFiles();
  switchMode(tvSystem());
  selectSaveSlot(0);
  setPadMode(0, padMode[0]);
  setPadMode(1, padMode[1]);
  if (openAtStart) loadImage();
}

void shutdownSubsystems() {
  machine.running = false;
  stopCpuLog();
  shutdownCore();
  destroyToolWindows();
  closeInput();
  closeSound();
  shutdownVideo();
}

void createToolWindows() {
  for (const ToolWindowEntry& entry : toolWindowCreationOrder())
    toolWindows[entry.index] = platform().createDialog(entry.dialogTemplate(), entry.proc);
}

void destroyToolWindows() {
  for (Dialog*& window : toolWindows) {
    if (!window) continue;
    platform().destroyDialog(window);
    window = nullptr;
  }
}
