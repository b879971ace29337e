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
  machine.statusFlags = static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | mode |
                                             restartRequest);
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

void runCommand(int command) {
  if (command >= 40033 && command <= 40041) return selectSaveSlot(command - 40033);
  if (command >= 40021 && command <= 40028) {
    static const int padModes[8] = {0, 1, 3, 2, 0, 1, 2, 3};
    return setPadMode(command >= 40025 ? 1 : 0, padModes[command - 40021]);
  }
  switch (command) {
    case 40001: openImageDialog(); break;
    case 40059: if (imagePath[0]) loadImage(); break;
    case 40015: hardReset(); break;
    case 40016: softReset(); break;
    case 40017: saveState(); break;
    case 40018: loadState(); break;
    case 40032: selectSaveSlot(9); break;
    case 40012: saveBatteryCommand(); break;
    case 40058: saveImage(); break;
    case 40002: platform().postMessage(mainWindow(), WindowMessage{msgClose}); break;
    case 40046: showToolWindow(10); break;
    case 40020: showToolWindow(9); break;
    case 40029: selectMode(tvNtsc); break;
    case 40030: selectMode(tvPal); break;
    case 40003: runCommandRun(); break;
    case 40042: machine.running ? stopCommand() : runCommandRun(); break;
    case 40004: stopCommand(); break;
    case 40057: showToolWindow(7); break;
    case 40055: openBlockInSuite(memoryBlocks[blockRam].name); break;
    case 40056: openBlockInSuite(memoryBlocks[blockWram].name); break;
    case 40062: openBlockInSuite(memoryBlocks[blockPrgRom].name); break;
    case 40069: startCpuLog(); break;
    case 40070: stopCpuLog(); break;
    case 40043: showToolWindow(11); break;
    case 40006: showToolWindow(2); break;
    case 40007: showToolWindow(6); break;
    case 40008: showToolWindow(1); break;
    case 40011: showToolWindow(0); break;
    case 40050: setScale(1); break;
    case 40051: setScale(2); break;
    case 40052: setScale(3); break;
    case 40053: showToolWindow(8); break;
    case 40063: openBlockInSuite(memoryBlocks[blockNameTables].name); break;
    case 40005: showToolWindow(3); break;
    case 40009: showToolWindow(4); break;
    case 40010: showToolWindow(5); break;
    default: break;
  }
}

void mainWindowProc(const WindowMessage& message) {
  switch (message.id) {
    case msgClose:
    case msgDestroy: closeWindow(); break;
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
    case msgShowWindow: setWindowSize(windowScale, showAllLines ? 240 : 224); break;
    case msgWindowPosChanged: updateDestination(); break;
    case msgCommand: runCommand(static_cast<int>(message.wParam & 0xFFFF)); break;
    case msgDropFiles: dropFile(message.path); break;
    case msgCompanion: suiteAnnounced(message.wParam, message.lParam); break;
    default: break;
  }
}
