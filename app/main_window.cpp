#include "app/main_window.h"

#include "app/about_box.h"
#include "app/exchange_commands.h"
#include "app/input_recording.h"
#include "app/menu_marks.h"
#include "app/recent_images.h"
#include "app/screenshot.h"
#include "app/script_session.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/time_tools.h"
#include "apu/sound_output.h"
#include "cart/battery_ram.h"
#include "cart/board_extension.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "core/bus.h"
#include "core/cpu_log.h"
#include "core/frame_scheduler.h"
#include "core/front_end.h"
#include "core/image_symbols.h"
#include "core/machine_state.h"
#include "core/memory_blocks.h"
#include "core/timing_model.h"
#include "core/tv_system.h"
#include "input/movie_player.h"
#include "input/pad_movie.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "ppu/video_options.h"
#include "ppu/video_output.h"
#include "state/save_slot.h"
#include "state/save_state.h"
#include "tools/companion_link.h"

// Whether the machine ran when the main window lost the focus; regaining the focus copies it back
// into machine.running.
bool savedRunning = false;

namespace {

// The flag must be set first, because runLoop returns at once when the machine is not running.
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
  // Needs both a loaded image and a save RAM size other than zero in its information.
  if (machine.imageLoaded && imageInfo.sramSize != 0)
    saveBatteryRamOnRequest();
  else
    reportError("No wram to save");
}

// The exact window sizes of the Video Size items are those of a window.
void setScale(int scale) {
  if (platform().fullScreen()) toggleFullScreen();
  selectWindowScale(scale);
  setWindowSize(windowScale, shownLines());
}

void chooseSaveSlot(int slot) {
  selectSaveSlot(slot);
  showNotice("Slot " + std::to_string(slot));
}

// The mapping dialog holds the run as a message box does.
void configureControllers() {
  // Only the flag is put back afterwards; no new runLoop is started here.
  const bool wasRunning = machine.running;
  machine.running = false;
  platform().configureControllers();
  machine.running = wasRunning;
}

void closeWindow() {
  stopRunning();
  endScriptSession();
  stopRecordingCommand();
  destroyToolWindows();
  platform().postQuit(0);
}

// The recording, a movie playing and the rewind states belong to the image
// they were made with.
void leaveImage() {
  stopRecordingCommand();
  stopMoviePlayback();
  forgetRewindStates();
}

// Cutting a path to the image path's size could open another file; such a
// path is refused instead.
bool refusedAsTooLong(const std::string& path) {
  if (path.size() < static_cast<size_t>(imagePathSize)) return false;
  showBox("The image path is too long: " + path);
  return true;
}

// The image at `path` in place of the one loaded; the recent images and the
// title follow it at once, whether or not frames run.
LoadResult openImage(const std::string& path) {
  leaveImage();
  setImagePath(path);
  const LoadResult result = loadImage();
  rememberLoadedImage();
  showImageTitle();
  return result;
}

void dropFile(const std::string& path) {
  if (!refusedAsTooLong(path)) openImage(path);
}

void reloadImage() {
  if (imagePath[0]) openImage(imagePath);
}

// A patch that does not fit the image is taken back, and the image plays on without it.
void applyPatch() {
  if (!choosePatch()) return;
  reloadImage();
  if (!machine.imageLoaded) {
    forgetLastImagePatch();
    reloadImage();
  }
  showImageTitle();
}

void openRecentImage(int index) {
  // An empty path means there is nothing to open for this entry.
  if (std::string path = recentImageToOpen(index); !path.empty()) dropFile(path);
}

// The log's file, offered beside the image.
void startCpuLogCommand() {
  if (!machine.imageLoaded) return;
  std::string path(imagePath);
  if (!platform().askSavePath(mainWindow(), path, {FileFilter{"Cpu log", "*.cpuLog.orv"}},
                              cpuLogSuffix))
    return;
  startCpuLog(path);
}

void saveStateCommand() {
  if (!saveState()) return;
  stateSavedWhileRecording(stateFilePath());
  showNotice("State " + std::to_string(saveSlot) + " saved");
}

// A slot with nothing in it says so; a failed load has said why in its box.
void loadStateCommand() {
  if (!stateMayLoadWhileRecording(stateFilePath(), saveSlot)) return;
  const std::string slot = std::to_string(saveSlot);
  switch (loadState()) {
    case StateLoad::loaded:
      // A state of another moment leaves the movie's frames behind: it stops, saying so.
      if (moviePlaying())
        stopMoviePlaybackSaying("State " + slot + " loaded");
      else
        showNotice("State " + slot + " loaded");
      stateLoadedWhileRecording(stateFilePath());
      break;
    case StateLoad::missing:
      showNotice("No state in slot " + slot);
      break;
    case StateLoad::failed:
      break;
  }
}

void changeTvSystem(int mode) {
  if (refusedWhileRecording(mode == tvPal ? "PAL" : "NTSC")) return;
  // The refusal above comes first, so a refused change keeps the rewind states.
  forgetRewindStates();
  selectMode(mode);
}

// The other timing model makes a hard reset, as a TV-system change does.
void toggleExactTiming() {
  if (refusedWhileRecording("Exact Timing")) return;
  forgetRewindStates();
  selectTimingModel(!exactTiming());
}

// Labels and source lines for the loaded image from a file the user picks.
void loadSymbolsCommand() {
  if (!machine.imageLoaded) {
    reportError("Load an image first: symbols belong to an image.");
    return;
  }
  std::string path = imagePath;
  const std::vector<FileFilter> filters = {FileFilter{"Symbols", "*.dbg *.nl *.mlb"}};
  if (!platform().askOpenPath(mainWindow(), path, filters, true)) return;
  std::string error;
  if (!loadSymbolFile(path, error))
    reportError("Could not load the symbols of " + path + ": " + error + ".");
}

// Frame advance: a running machine stops, a stopped one runs one frame.
void frameAdvanceCommand() {
  if (machine.running)
    stopCommand();
  else
    advanceOneFrame();
}

}  // namespace

namespace {

// The filter last used, counted from 1 as the dialog's own index is, kept in
// the settings: who opened an archive once finds archives listed from then on.
constexpr const char* imageFilterSetting = "Open/ImageFilter";

int keptImageFilter(size_t filters) {
  const std::string text = platform().setting(imageFilterSetting);
  const int kept = text.size() == 1 ? text[0] - '0' : 0;
  return kept >= 1 && static_cast<size_t>(kept) <= filters ? kept - 1 : 0;
}

}  // namespace

int openImageDialog() {
  silenceSound();
  // An image inside an archive is chosen as the archive.
  std::string path = imageFileOnDisk(imagePath);
  const std::vector<FileFilter> filters = {
      FileFilter{"NES image", "*.nes"}, FileFilter{"NES image or archive", "*.nes;*.zip;*.7z;*.gz"},
      FileFilter{"UNIF image", "*.unf;*.unif"}, FileFilter{"NSF music", "*.nsf;*.nsfe"}};
  int filter = keptImageFilter(filters.size());
  if (!platform().askOpenPath(mainWindow(), path, filters, true, &filter)) return 1;
  platform().setSetting(imageFilterSetting, filter == 0 ? "" : std::to_string(filter + 1));
  if (refusedAsTooLong(path)) return 1;
  return openImage(path);
}

void toggleFullScreen() {
  platform().setFullScreen(!platform().fullScreen());
  // Asks the platform again instead of assuming the switch worked, so the check mark shows the
  // state really reached.
  platform().checkMenuItem(cmdFullScreen, platform().fullScreen());
}

void runLoop() {
  if (!machine.running) return;
  for (;;) {
    runFrames();
    if (!(machine.statusFlags & restartRequest)) break;
    machine.statusFlags &= static_cast<uint8_t>(~restartRequest);
    machine.running = true;
  }
  showImageTitle();
}

void showToolWindow(ToolWindow index) {
  Dialog*& window = toolWindows[index];
  const ToolWindowRow* row = toolWindowRow(index);
  if (!window && row && !row->madeAtStart)
    window = platform().createDialog(row->dialogTemplate(), row->proc);
  if (!window) return;
  if (!window->isVisible()) window->show();
  platform().postMessage(window->handle(), WindowMessage{msgSetFocus});
}

namespace {

// Pairs a command number with a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct CommandAction {
  int command;
  void (*action)();
};

// The index picks the memory block whose name is passed on to the companion editor.
void openBlock(int index) { openBlockInSuite(memoryBlocks[index].name); }

// The first memory block of the board's own, as the other Edit Memory items open theirs.
void openBoardBlock() {
  const std::vector<BoardBlockInfo> blocks = boardBlocks();
  if (blocks.empty()) {
    reportError("This cartridge's board has no memory of its own to edit");
    return;
  }
  openBlockInSuite(blocks.front().mapping.c_str());
}

// Every command of the menu and the accelerator keys but the tool windows'
// (see their table), the save slots and the input modes, which come in
// numbered runs.
// clang-format off
const CommandAction commandActions[] = {
    {cmdOpen, [] { openImageDialog(); }},
    {cmdReload, reloadImage},
    {cmdHardReset, [] { if (resetWhileRecording(moviePower, "Hard Reset")) hardReset(); }},
    {cmdSoftReset, [] { if (resetWhileRecording(movieSoftReset, "Soft Reset")) softReset(); }},
    {cmdSaveState, saveStateCommand},
    {cmdLoadState, loadStateCommand},
    {cmdSaveBatteryRam, saveBatteryCommand},
    {cmdSaveRom, saveRomCommand},
    {cmdLoadSymbols, loadSymbolsCommand},
    {cmdExit, [] { platform().postMessage(mainWindow(), WindowMessage{msgClose}); }},
    {cmdNtsc, [] { changeTvSystem(tvNtsc); }},
    {cmdPal, [] { changeTvSystem(tvPal); }},
    {cmdRun, runCommandRun},
    {cmdToggleRun, [] { machine.running ? stopCommand() : runCommandRun(); }},
    {cmdStop, stopCommand},
    {cmdEditInternalRam, [] { openBlock(blockRam); }},
    {cmdEditWorkRam, [] { openBlock(blockWram); }},
    {cmdEditPrgRom, [] { openBlock(blockPrgRom); }},
    {cmdEditBoardRam, openBoardBlock},
    {cmdStartCpuLog, startCpuLogCommand},
    {cmdStopCpuLog, stopCpuLog},
    {cmdVideoSize1, [] { setScale(1); }},
    {cmdVideoSize2, [] { setScale(2); }},
    {cmdVideoSize3, [] { setScale(3); }},
    {cmdEditNameTables, [] { openBlock(blockNameTables); }},
    {cmdAbout, showAbout},
    {cmdFrameAdvance, frameAdvanceCommand},
    {cmdRecordInput, recordInputCommand},
    {cmdStopRecording, stopRecordingCommand},
    {cmdScreenshot, saveScreenshot},
    {cmdFullScreen, toggleFullScreen},
    {cmdConfigureControllers, configureControllers},
    {cmdStopScript, stopScript},
    {cmdExactTiming, toggleExactTiming},
    {cmdApplyPatch, applyPatch},
    {cmdPlayMovie, playMovieCommand},
    {cmdPalette, paletteCommand},
};
// clang-format on

// Pad 1's modes One, Two, Four, Three come in that order; pad 2's in theirs.
bool runInputModeCommand(int command) {
  // Indexed by the distance from cmdPadOneModeOne, which relies on pad 2's four commands following
  // pad 1's directly. Pad 1's fourth command gives index 3 and mode 2; pad 2's fourth gives index
  // 7 and mode 3.
  static const int padModes[8] = {0, 1, 3, 2, 0, 1, 2, 3};
  if (command < cmdPadOneModeOne || command > cmdPadTwoModeOne + 3) return false;
  setPadMode(command >= cmdPadTwoModeOne ? 1 : 0, padModes[command - cmdPadOneModeOne]);
  return true;
}

}  // namespace

void runCommand(int command) {
  if (int slot = slotOfCommand(command); slot >= 0) return chooseSaveSlot(slot);
  if (command >= cmdRecentImage1 && command < cmdRecentImage1 + recentImageCount)
    return openRecentImage(command - cmdRecentImage1);
  if (runInputModeCommand(command)) return;
  if (const ToolWindowRow* row = toolWindowRowOfCommand(command))
    return showToolWindow(row->window);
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
      // Restores the state from before the focus was lost; if that was stopped, runLoop returns at
      // once.
      machine.running = savedRunning;
      runLoop();
      break;
    case msgKillFocus:
      // Has to be read before stopCommand, which clears machine.running.
      savedRunning = machine.running;
      if (!runInBackground) stopCommand();
      break;
    case msgPaint:
      // A running machine draws its own frames, so only a stopped one needs its last frame painted
      // again.
      if (!machine.running) repaintFrame();
      break;
    case msgShowWindow:
      setWindowSize(windowScale, showAllLines ? 240 : 224);
      break;
    case msgWindowPosChanged:
      updateDestination();
      break;
    case msgCommand:
      // Only the low 16 bits of wParam carry the command number.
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
