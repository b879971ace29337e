#include "app/main_window.h"

#include "app/shell.h"
#include "app/startup.h"
#include "apu/apu.h"
#include "apu/sound_output.h"
#include "cart/battery_ram.h"
#include "cart/image.h"
#include "core/bus.h"
#include "core/cpu_log.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/memory_blocks.h"
#include "input/pads.h"
#include "ppu/video_options.h"
#include "ppu/video_output.h"
#include "state/save_state.h"
#include "tools/companion_link.h"

bool savedRunning = false;
int saveSlot = 0;

namespace {

constexpr int slotCommand(int slot) { return slot == 9 ? 40032 : 40033 + slot; }

void runCommandRun() {
  machine.running = true;
  runLoop();
}

// A restart asked for during the run (a load or hard reset) must not start
// the machine again after the user stopped it.
void stopRunning() {
  machine.running = false;
  machine.statusFlags &= static_cast<uint8_t>(~restartRequest);
}

void stopCommand() {
  stopRunning();
  silenceSound();
}

void saveBatteryCommand() {
  if (machine.imageLoaded && imageInfo.sramSize != 0)
    saveBatteryRam();
  else
    reportError("No wram to save");
}

void setScale(int scale) {
  windowScale = scale;
  setWindowSize(windowScale, shownLines());
}

void closeWindow() {
  stopRunning();
  destroyToolWindows();
  platform().postQuit(0);
}

void dropFile(const std::string& path) {
  setImagePath(path);
  loadImage();
}

}  // namespace

void runLoop() {
  if (!machine.running) return;
  for (;;) {
    runFrames();
    if (!(machine.statusFlags & restartRequest)) break;
    machine.statusFlags &= static_cast<uint8_t>(~restartRequest);
    machine.running = true;
  }
  platform().setTitle("Orvandine");
}

void selectMode(int mode) {
  machine.running = false;
  machine.statusFlags =
      static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | mode | restartRequest);
  switchMode(mode);
}

void switchMode(int mode) {
  if (mode != tvNtsc && mode != tvPal) {
    reportError("Bad mode (switchMode)");
    return;
  }
  platform().checkMenuItem(40029, mode == tvNtsc);
  platform().checkMenuItem(40030, mode == tvPal);
  setWindowSize(windowScale, (mode == tvPal || showAllLines) ? 240 : 224);
  initApu();
}

void selectSaveSlot(int slot) {
  platform().checkMenuItem(slotCommand(saveSlot), false);
  saveSlot = slot;
  platform().checkMenuItem(slotCommand(saveSlot), true);
}

void showToolWindow(int index) {
  Dialog* window = toolWindows[index];
  if (!window) return;
  if (!window->isVisible()) window->show();
  platform().postMessage(window->handle(), WindowMessage{msgSetFocus});
}

namespace {

struct CommandAction {
  int command;
  void (*action)();
};

void openBlock(int index) { openBlockInSuite(memoryBlocks[index].name); }

// Every command of the menu and the accelerator keys but the save slots and
// the input modes, which come in numbered runs.
// clang-format off
const CommandAction commandActions[] = {
    {40001, [] { openImageDialog(); }},
    {40059, [] { if (imagePath[0]) loadImage(); }},
    {40015, hardReset},
    {40016, softReset},
    {40017, saveState},
    {40018, loadState},
    {40012, saveBatteryCommand},
    {40058, saveImage},
    {40002, [] { platform().postMessage(mainWindow(), WindowMessage{msgClose}); }},
    {40046, [] { showToolWindow(10); }},
    {40020, [] { showToolWindow(9); }},
    {40029, [] { selectMode(tvNtsc); }},
    {40030, [] { selectMode(tvPal); }},
    {40003, runCommandRun},
    {40042, [] { machine.running ? stopCommand() : runCommandRun(); }},
    {40004, stopCommand},
    {40057, [] { showToolWindow(7); }},
    {40055, [] { openBlock(blockRam); }},
    {40056, [] { openBlock(blockWram); }},
    {40062, [] { openBlock(blockPrgRom); }},
    {40069, startCpuLog},
    {40070, stopCpuLog},
    {40043, [] { showToolWindow(11); }},
    {40006, [] { showToolWindow(2); }},
    {40007, [] { showToolWindow(6); }},
    {40008, [] { showToolWindow(1); }},
    {40011, [] { showToolWindow(0); }},
    {40050, [] { setScale(1); }},
    {40051, [] { setScale(2); }},
    {40052, [] { setScale(3); }},
    {40053, [] { showToolWindow(8); }},
    {40063, [] { openBlock(blockNameTables); }},
    {40005, [] { showToolWindow(3); }},
    {40009, [] { showToolWindow(4); }},
    {40010, [] { showToolWindow(5); }},
};
// clang-format on

// Slots 0-8 are items 40033-40041, slot 9 is 40032.
int slotOfCommand(int command) {
  if (command == 40032) return 9;
  return (command >= 40033 && command <= 40041) ? command - 40033 : -1;
}

// Pad 1's modes are 40021, 40022, 40024, 40023; pad 2's 40025-40028.
bool runInputModeCommand(int command) {
  static const int padModes[8] = {0, 1, 3, 2, 0, 1, 2, 3};
  if (command < 40021 || command > 40028) return false;
  setPadMode(command >= 40025 ? 1 : 0, padModes[command - 40021]);
  return true;
}

}  // namespace

void runCommand(int command) {
  if (int slot = slotOfCommand(command); slot >= 0) return selectSaveSlot(slot);
  if (runInputModeCommand(command)) return;
  for (const CommandAction& entry : commandActions)
    if (entry.command == command) return entry.action();
}

void mainWindowProc(const WindowMessage& message) {
  switch (message.id) {
    case msgClose:
    case msgDestroy:
      closeWindow();
      break;
    case msgSetFocus:
      machine.running = savedRunning;
      runLoop();
      break;
    case msgKillFocus:
      savedRunning = machine.running;
      if (!runInBackground) stopCommand();
      break;
    case msgPaint:
      if (!machine.running) repaintFrame();
      break;
    case msgShowWindow:
      setWindowSize(windowScale, showAllLines ? 240 : 224);
      break;
    case msgWindowPosChanged:
      updateDestination();
      break;
    case msgCommand:
      runCommand(static_cast<int>(message.wParam & 0xFFFF));
      break;
    case msgDropFiles:
      dropFile(message.path);
      break;
    case msgCompanion:
      suiteAnnounced(message.wParam, message.lParam);
      break;
    default:
      break;
  }
}
