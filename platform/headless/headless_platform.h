// An in-memory platform: windows, dialogs, boxes, display, sound and keyboard
// kept as plain state that tests and the command-line runner read and drive.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_routing.h"
#include "platform/key_state.h"
#include "platform/posix/posix_platform.h"
#include "platform/sound_ring.h"

struct RecordedBox {
  WindowHandle owner = 0;
  std::string caption;
  std::string text;
  BoxKind kind = BoxKind::ok;
};

// Everything a dialog remembers about one control, whatever its kind: a check box simply leaves
// its list and picture members at their defaults. These defaults are also what reading an unknown
// id returns.
struct ControlState {
  ControlTemplate source;
  std::string text;
  bool checked = false;
  bool visible = true;
  std::vector<std::string> items;
  // Index into items, or -1 for none. listSelect keeps it in range, and listReset sets it back to
  // -1; listAdd can leave it alone because it appends at the end.
  int selection = -1;
  Rect rect;
  // Holds picturePitch * pictureHeight bytes, and stays empty until pictureImage is first called
  // with a positive size.
  std::vector<uint8_t> picture;  // in the desktop's pixel format
  int pictureWidth = 0, pictureHeight = 0;
  int picturePitch = 0;  // bytes
  int pictureUpdates = 0;
};

class HeadlessDialog : public Dialog {
 public:
  // depth: the platform's desktop bits per pixel, which picture views take.
  HeadlessDialog(const DialogTemplate& dialogTemplate, DialogProc proc, WindowHandle handle,
                 const int& depth);

  WindowHandle handle() const override { return handle_; }
  int number() const override { return number_; }
  void show() override;
  void hide() override;
  bool isVisible() const override { return visible_; }
  void setCaption(const std::string& text) override { caption_ = text; }
  std::string caption() const override { return caption_; }
  std::string text(int id) const override;
  void setText(int id, const std::string& text) override;
  bool checked(int id) const override;
  void setChecked(int id, bool on) override;
  void listReset(int id) override;
  void listAdd(int id, const std::string& item) override;
  void listSelect(int id, int index) override;
  int listSelection(int id) const override;
  int listCount(int id) const override;
  std::string listItemText(int id, int index) const override;
  void showControl(int id, bool visible) override;
  bool controlVisible(int id) const override;
  void focusControl(int id) override { focus_ = id; }
  int focusedControl() const override { return focus_; }
  Rect controlRect(int id) const override;
  void moveControl(int id, const Rect& rect) override;
  void setClientSize(int width, int height) override { clientSize_ = Rect{0, 0, width, height}; }
  PixelImage pictureImage(int id, int width, int height) override;
  void updatePicture(int id) override;

  // Driving the dialog as a user would.
  void deliver(const DialogEvent& event);
  void click(int id);
  void select(int id, int index);  // a user's choice in a list: selection change notification
  // The text as the user types it: an edit that notifies its changes does so.
  void typeText(int id, const std::string& text);
  void pressKey(int id, int scanCode);
  const std::vector<int>& ownKeys() const { return ownKeys_; }
  void close();
  bool hasControl(int id) const { return controls_.count(id) != 0; }
  const ControlState& control(int id) const;
  // The client area's size once the procedure set it, else empty.
  Rect clientSize() const { return clientSize_; }
  int focusMessages = 0;  // set-focus events delivered

 private:
  ControlState& at(int id);
  WindowHandle handle_;
  int number_;
  std::string caption_;
  DialogProc proc_;
  bool visible_ = false;
  int focus_ = 0;
  std::vector<int> ownKeys_;
  std::map<int, ControlState> controls_;
  const int& depth_;
  Rect clientSize_;
};

class HeadlessDisplay;
class HeadlessSoundDevice;
class HeadlessKeyboard;

class HeadlessPlatform : public PosixPlatform {
 public:
  HeadlessPlatform();
  ~HeadlessPlatform() override;

  // ---- settings a test or the runner chooses ----
  void setWindowHandle(WindowHandle handle) { handle_ = handle; }
  void setExecutablePath(const std::string& path) { executablePath_ = path; }
  void setDepth(int bitsPerPixel) { depth_ = bitsPerPixel; }
  void answerNext(BoxResult answer) { answers_.push_back(answer); }
  void setDefaultAnswer(BoxResult answer) { defaultAnswer_ = answer; }
  void answerOpenPath(const std::string& path) { pathAnswers_.push_back(path); }
  // The filter the next dialogs that offer a choice of filters are left with.
  void answerOpenFilter(int filter) { filterAnswer_ = filter; }
  void answerCancel() { pathAnswers_.push_back(std::string()); }
  void failWindowCreation(bool fail) { failWindow_ = fail; }
  void failVideoStep(int step) { videoFailStep_ = step; }        // 1-4
  void failSoundStep(int step) { soundFailStep_ = step; }        // 1-6
  void failKeyboardStep(int step) { keyboardFailStep_ = step; }  // 1, 2, 3, 5
  void failKeyRead(bool fail) { keyReadFails_ = fail; }
  void failBlock(const std::string& nameSuffix) { failingBlockSuffix_ = nameSuffix; }
  void failLockOfSound(bool fail) { soundLockFails_ = fail; }
  // Pad buttons held on the controllers of pad 1 and pad 2 (pads' bit order, set = held).
  void setControllerButtons(int pad, uint8_t held) { controllerButtons_[pad & 1] = held; }
  void setKey(int scanCode, bool down) {
    if (down)
      keys_.press(scanCode);
    else
      keys_.release(scanCode);
  }
  void clearKeys();
  void setIdleHandler(std::function<void()> handler) { idle_ = std::move(handler); }
  void setMessageEcho(bool echo) { echoBoxes_ = echo; }
  // Called at the start of every pumpPending, that is once per emulated frame.
  void setPumpHandler(std::function<void()> handler) { pump_ = std::move(handler); }
  // Real milliseconds and real sleeping instead of the virtual clock.
  void useRealClock(bool real) { realClock_ = real; }
  // Programs really started and window messages really sent to other
  // processes, instead of only recorded.
  void reachOtherProcesses(bool real) { realPeers_ = real; }

  // ---- what happened ----
  const std::vector<RecordedBox>& boxes() const { return boxes_; }
  void clearBoxes() { boxes_.clear(); }
  bool menuChecked(int command) const;
  bool menuEnabled(int command) const {
    auto found = disabled_.find(command);
    return found == disabled_.end() || !found->second;
  }
  const std::vector<std::vector<int>>& radioGroups() const { return radioGroups_; }
  struct PopupItem {
    int command;
    std::string text;
  };
  std::vector<PopupItem> popupItems(int popupCommand) const;
  const std::vector<std::string>& notices() const { return notices_; }
  // What is drawn over the picture now; empty for nothing.
  const std::vector<uint32_t>& overlay() const { return overlay_; }
  void clearNotices() { notices_.clear(); }
  int controllerDialogs() const { return controllerDialogs_; }
  bool mainWindowExists() const { return windowExists_; }
  bool mainWindowShown() const { return windowShown_; }
  bool acceptsDroppedFiles() const { return acceptsDrops_; }
  int presentCount() const { return presents_; }
  Rect lastPresentSource() const { return lastSource_; }
  const std::vector<uint8_t>& framePixels() const { return frame_; }
  int framePitch() const { return framePitch_; }
  const std::vector<int16_t>& writtenSamples() const { return samples_; }
  void clearWrittenSamples() { samples_.clear(); }
  // Whether played samples are kept for writtenSamples (they are by default).
  void keepSamples(bool keep) { keepSamples_ = keep; }
  const std::vector<uint8_t>& soundRing() const { return ring_.bytes(); }
  bool soundPlaying() const { return soundPlaying_; }
  std::vector<HeadlessDialog*> dialogs() const;
  HeadlessDialog* dialogByNumber(int number) const;
  uint32_t virtualTime() const { return clock_; }
  void advanceClock(uint32_t ms) { clock_ += ms; }
  std::vector<std::string> openedLibraries;

  // Delivers a message to the main window procedure at once (as the system would).
  void sendToMainWindow(const WindowMessage& message);
  void dropFile(const std::string& path);
  void command(int number);
  // A key pressed as a user does it, in the main window (0) or a tool window:
  // the window gets it (a tool window in its focused control), then the main
  // window's accelerators, as the desktop routes keys.
  void typeKey(WindowHandle window, const KeyPress& key);

  // ---- Platform ----
  bool createMainWindow(const std::string& title, const Rect& outer,
                        const std::vector<MenuEntry>& menu,
                        const std::vector<Accelerator>& accelerators, MainWindowProc proc) override;
  void destroyMainWindow() override;
  WindowHandle mainWindow() const override { return windowExists_ ? handle_ : 0; }
  void showMainWindow() override;
  void setTitle(const std::string& title) override { title_ = title; }
  std::string title() const override { return title_; }
  Rect outerRect() const override { return outer_; }
  Rect clientRect() const override;
  Rect clientRectOnScreen() const override;
  void moveMainWindow(const Rect& outer) override;
  void checkMenuItem(int command, bool on) override { checks_[command] = on; }
  void enableMenuItem(int command, bool enabled) override { disabled_[command] = !enabled; }
  void acceptDroppedFiles() override { acceptsDrops_ = true; }
  void setRadioGroup(const std::vector<int>& commands) override;
  void setPopupItems(int popupCommand, const std::vector<MenuEntry>& items) override;
  void setFullScreen(bool on) override { fullScreen_ = on; }
  bool fullScreen() const override { return fullScreen_; }
  void showNotice(const std::string& text) override { notices_.push_back(text); }
  void showOverlay(const uint32_t* pixels) override {
    if (pixels)
      overlay_.assign(pixels, pixels + 256 * 240);
    else
      overlay_.clear();
  }
  void readControllers(uint8_t held[2]) override;
  bool configureControllers() override;

  int runMessageLoop() override;
  void pumpPending() override;
  void postQuit(int code) override;
  void postMessage(WindowHandle window, const WindowMessage& message) override;

  BoxResult messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                       BoxKind kind) override;
  bool askOpenPath(WindowHandle owner, std::string& path, const std::vector<FileFilter>& filters,
                   bool mustExist, int* filter = nullptr) override;
  bool askSavePath(WindowHandle owner, std::string& path, const std::vector<FileFilter>& filters,
                   const std::string& defaultExtension) override;
  int chooseItem(WindowHandle owner, const std::string& text, const std::string& caption,
                 const std::vector<std::string>& items) override;
  // The lists offered to choose from, and the answers given in turn (none: cancelled).
  struct RecordedChoice {
    std::string text;
    std::vector<std::string> items;
  };
  std::vector<RecordedChoice> choices;
  void answerChoice(int index) { choiceAnswers_.push_back(index); }
  std::vector<FileFilter> lastFilters;
  std::string lastDefaultExtension;
  std::string lastInitialPath;  // what the path buffer held when the dialog opened
  int lastFilterShown = -1;     // the filter it showed first, -1 when not asked
  WindowHandle lastPathOwner = 0;

  Dialog* createDialog(const DialogTemplate& dialogTemplate, DialogProc proc) override;
  void destroyDialog(Dialog* dialog) override;

  std::unique_ptr<Display> createDisplay() override;
  std::unique_ptr<SoundDevice> createSoundDevice() override;
  std::unique_ptr<Keyboard> createKeyboard() override;

  bool openSharedBlock(const std::string& name, size_t size, SharedBlock& out) override;
  void* loadLibrary(const std::string& relativePath) override;

  uint32_t tickMs() override;
  void sleepMs(uint32_t ms) override;
  std::string executablePath() override;

  int startProgram(const std::string& path, const std::string& parameter) override;
  std::vector<std::pair<std::string, std::string>> startedPrograms;
  bool sendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  struct SentMessage {
    WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::vector<SentMessage> sentMessages;
  // Filled from outside: while other processes are not reached, isWindow says yes to just these
  // handles.
  std::vector<WindowHandle> liveWindows;
  bool isWindow(WindowHandle window) override;

 private:
  // The three device classes read the fail steps and write the frame, samples and counters here
  // directly. As friends they must keep these global names; a class of the same name in an unnamed
  // namespace would have no access.
  friend class HeadlessDisplay;
  friend class HeadlessSoundDevice;
  friend class HeadlessKeyboard;
  void deliverQueued();

  WindowHandle handle_;
  std::string executablePath_;
  int depth_ = 32;
  std::deque<BoxResult> answers_;
  BoxResult defaultAnswer_ = BoxResult::no;
  std::deque<std::string> pathAnswers_;
  int filterAnswer_ = -1;
  std::deque<int> choiceAnswers_;
  bool failWindow_ = false;
  int videoFailStep_ = 0, soundFailStep_ = 0, keyboardFailStep_ = 0;
  bool keyReadFails_ = false, soundLockFails_ = false;
  std::string failingBlockSuffix_;
  KeyState keys_;
  std::function<void()> idle_;
  bool echoBoxes_ = false;
  std::function<void()> pump_;
  bool realClock_ = false;
  bool realPeers_ = false;

  std::vector<RecordedBox> boxes_;
  std::map<int, bool> checks_;
  std::map<int, bool> disabled_;
  std::vector<std::vector<int>> radioGroups_;
  std::map<int, std::vector<PopupItem>> popups_;
  bool fullScreen_ = false;
  std::vector<std::string> notices_;
  std::vector<uint32_t> overlay_;
  uint8_t controllerButtons_[2] = {};
  int controllerDialogs_ = 0;
  bool windowExists_ = false, windowShown_ = false, acceptsDrops_ = false;
  std::string title_;
  Rect outer_;
  MainWindowProc proc_ = nullptr;
  std::deque<std::pair<WindowHandle, WindowMessage>> queue_;
  std::vector<Accelerator> accelerators_;
  // A request, not an immediate stop: runMessageLoop looks at it after draining the queue and
  // clears it on leaving.
  bool quitPosted_ = false;
  int quitCode_ = 0;

  std::vector<std::unique_ptr<HeadlessDialog>> dialogs_;
  // Counts up by one per dialog, 65536 and then 65537, and is not set back on destruction, so a
  // message posted to a destroyed dialog reaches no later one.
  WindowHandle nextDialogHandle_ = 0x10000;

  std::vector<uint8_t> frame_;
  int framePitch_ = 0;
  int presents_ = 0;
  Rect lastSource_;

  SoundRing ring_;
  std::vector<int16_t> samples_;
  // Turning this off stops further collecting but leaves the samples already in samples_, which
  // otherwise grow for as long as sound is played.
  bool keepSamples_ = true;
  bool soundPlaying_ = false;

  // Virtual milliseconds, starting at 1000: after sleepMs(16) tickMs returns 1016. It moves only
  // through sleepMs and advanceClock.
  uint32_t clock_ = 1000;
};

// The installed platform as the headless backend (tests and the runner only).
HeadlessPlatform& headless();
