/*
 * Stands in for a desktop with plain memory: what the program shows, plays or asks is stored in
 * fields, and what a user would do is fed in by calls. Window input such as commands and dropped
 * files goes into one queue, which the message loop and the per-frame pump empty into the main
 * window's or a dialog's procedure, while showing and moving the window call the procedure at
 * once. The display, sound and keyboard objects hold little of their own and work on the
 * platform's fields, so the platform must outlive them. Answers to boxes and path questions have
 * to be queued before the question is asked.
 */
#include "platform/headless/headless_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The frame, caption and menu bar of the pretend main window.
constexpr int frameWidth = 16;
// Of the 59 rows, 51 lie above the client area and 8 below it; the 16 columns are 8 on each side.
// An outer window of 528 x 539 therefore leaves a client area of 512 x 480.
constexpr int frameHeight = 59;
constexpr int captionAndMenu = 51;

}  // namespace

// ---------------------------------------------------------------- dialogs

HeadlessDialog::HeadlessDialog(const DialogTemplate& dialogTemplate, DialogProc proc,
                               WindowHandle handle, const int& depth)
    : handle_(handle),
      number_(dialogTemplate.number),
      caption_(dialogTemplate.caption),
      proc_(proc),
      ownKeys_(dialogTemplate.ownKeys),
      depth_(depth) {
  // Controls are stored by id, so if a template repeats an id the later entry replaces the earlier
  // one.
  for (const ControlTemplate& source : dialogTemplate.controls) {
    ControlState state;
    state.source = source;
    state.text = source.text;
    state.visible = !source.hidden;
    // The template gives a position and a size, the state keeps edges: x 10 with width 50 becomes
    // left 10, right 60.
    state.rect = Rect{source.x, source.y, source.x + source.width, source.y + source.height};
    controls_[source.id] = state;
  }
}

// Every event of a dialog passes through here. The focus count goes up before the procedure is
// looked at, so it also counts for a dialog without one.
void HeadlessDialog::deliver(const DialogEvent& event) {
  if (event.kind == DialogEventKind::setFocus) ++focusMessages;
  if (proc_) proc_(*this, event);
}

// Only a change of visibility sends an event. The flag is set first, so the procedure already sees
// the dialog as visible and a nested show() does nothing.
void HeadlessDialog::show() {
  if (visible_) return;
  visible_ = true;
  deliver(DialogEvent{DialogEventKind::shown});
}

void HeadlessDialog::hide() {
  if (!visible_) return;
  visible_ = false;
  deliver(DialogEvent{DialogEventKind::hidden});
}

// The writing side's lookup: an id the template lacks gets a fresh entry instead of an error, and
// hasControl() is true for it from then on. References stay valid while other controls are added,
// since a map does not move its entries.
ControlState& HeadlessDialog::at(int id) {
  auto found = controls_.find(id);
  if (found != controls_.end()) return found->second;
  ControlState& added = controls_[id];
  added.source.id = id;
  return added;
}

// The reading side's lookup, which never adds an entry. An unknown id reads as the defaults of
// ControlState: no text, unchecked, visible, no selection. The shared object is static so that the
// returned reference outlives the call.
const ControlState& HeadlessDialog::control(int id) const {
  static const ControlState none;
  auto found = controls_.find(id);
  return found == controls_.end() ? none : found->second;
}

std::string HeadlessDialog::text(int id) const { return control(id).text; }
void HeadlessDialog::setText(int id, const std::string& text) { at(id).text = text; }

// setText() alone is the program's own change and sends nothing. Here the text is stored before
// the event goes out, so a procedure that reads the control back gets the new text.
void HeadlessDialog::typeText(int id, const std::string& text) {
  setText(id, text);
  if (!control(id).source.notifiesTextChanges) return;
  DialogEvent changed{DialogEventKind::command};
  changed.control = id;
  changed.notification = Notification::textChange;
  deliver(changed);
}
bool HeadlessDialog::checked(int id) const { return control(id).checked; }
void HeadlessDialog::setChecked(int id, bool on) { at(id).checked = on; }

void HeadlessDialog::listReset(int id) {
  at(id).items.clear();
  // An index into the old items means nothing once they are gone, so the selection goes with them.
  at(id).selection = -1;
}

void HeadlessDialog::listAdd(int id, const std::string& item) { at(id).items.push_back(item); }

// An index outside the list clears the selection: with three items, 2 is kept and 3 or -1 gives
// -1. No event is sent; select() is the call that notifies.
void HeadlessDialog::listSelect(int id, int index) {
  ControlState& state = at(id);
  state.selection = (index >= 0 && index < static_cast<int>(state.items.size())) ? index : -1;
}

int HeadlessDialog::listSelection(int id) const { return control(id).selection; }
int HeadlessDialog::listCount(int id) const { return static_cast<int>(control(id).items.size()); }

std::string HeadlessDialog::listItemText(int id, int index) const {
  const auto& items = control(id).items;
  return (index >= 0 && index < static_cast<int>(items.size())) ? items[index] : std::string();
}

void HeadlessDialog::showControl(int id, bool visible) { at(id).visible = visible; }
bool HeadlessDialog::controlVisible(int id) const { return control(id).visible; }
Rect HeadlessDialog::controlRect(int id) const { return control(id).rect; }
void HeadlessDialog::moveControl(int id, const Rect& rect) { at(id).rect = rect; }

// Hands out a view into the control's own buffer, not a copy. With 16 bits per pixel a width of 5
// takes 10 bytes, rounded up to a pitch of 12.
PixelImage HeadlessDialog::pictureImage(int id, int width, int height) {
  if (width <= 0 || height <= 0) return PixelImage{};
  ControlState& state = at(id);
  // Rows kept to whole 32-bit words, as the desktop's images are.
  const int pitch = (width * (depth_ == 15 || depth_ == 16 ? 2 : 4) + 3) & ~3;
  // The old pixels stay as long as size and pitch do. A change clears the picture and may move the
  // buffer, so an image obtained earlier must not be used after it. The pitch is compared too
  // because the depth can change under the same size: width 100 needs 400 bytes at 32 bits and 200
  // at 16.
  if (state.pictureWidth != width || state.pictureHeight != height || state.picturePitch != pitch) {
    state.picture.assign(static_cast<size_t>(pitch) * height, 0);
    state.pictureWidth = width;
    state.pictureHeight = height;
    state.picturePitch = pitch;
  }
  return PixelImage{state.picture.data(), width, height, pitch};
}

void HeadlessDialog::updatePicture(int id) { ++at(id).pictureUpdates; }

void HeadlessDialog::click(int id) {
  ControlState& state = at(id);
  // A check box flips before the command is delivered, so the procedure reads the new state from
  // checked().
  if (state.source.kind == ControlKind::checkBox) state.checked = !state.checked;
  DialogEvent event{DialogEventKind::command};
  event.control = id;
  deliver(event);
}

// The event goes out even when the index was out of range; the procedure then finds a selection of
// -1.
void HeadlessDialog::select(int id, int index) {
  listSelect(id, index);
  DialogEvent event{DialogEventKind::command};
  event.control = id;
  event.notification = Notification::selectionChange;
  deliver(event);
}

void HeadlessDialog::pressKey(int id, int scanCode) {
  DialogEvent event{DialogEventKind::keyDown};
  event.control = id;
  event.key = scanCode;
  deliver(event);
}

void HeadlessDialog::close() { deliver(DialogEvent{DialogEventKind::close}); }

// ---------------------------------------------------------------- devices

class HeadlessDisplay : public Display {
 public:
  // The steps that can fail are numbered in the order connect, setWindowed, createPrimary,
  // createImage. The setting is read at each call, so it can be changed between attempts, and its
  // default of 0 fails none.
  explicit HeadlessDisplay(HeadlessPlatform& owner) : owner_(owner) {}
  bool connect() override { return owner_.videoFailStep_ != 1; }
  bool setWindowed() override { return owner_.videoFailStep_ != 2; }
  bool createPrimary() override { return owner_.videoFailStep_ != 3; }
  // The size kept here is what lock() computes the frame from, so it has to be set before the
  // first lock.
  bool createImage(int width, int height) override {
    if (owner_.videoFailStep_ == 4) return false;
    width_ = width;
    height_ = height;
    return true;
  }
  int bitsPerPixel() override { return owner_.depth_; }
  // The pixels live in the platform, so framePixels() can still read them after the display is
  // gone. A 256 x 240 image at 16 bits gets a pitch of 512 and 122880 bytes. The pointer holds
  // only until a later lock resizes the frame.
  bool lock(uint8_t*& base, int& pitchBytes) override {
    int bytesPerPixel = owner_.depth_ == 32 ? 4 : 2;
    pitchBytes = width_ * bytesPerPixel;
    owner_.frame_.resize(static_cast<size_t>(pitchBytes) * height_);
    owner_.framePitch_ = pitchBytes;
    base = owner_.frame_.data();
    return true;
  }
  void unlock() override {}
  // No pixels are copied: the frame already holds them, and only the count and the source
  // rectangle are noted.
  void present(const Rect& source) override {
    ++owner_.presents_;
    owner_.lastSource_ = source;
  }

 private:
  HeadlessPlatform& owner_;
  int width_ = 0, height_ = 0;
};

// Opens in six numbered steps, from open() as 1 to play() as 6, and the step chosen by
// failSoundStep() reports failure. The ring itself belongs to the platform.
class HeadlessSoundDevice : public SoundDevice {
 public:
  explicit HeadlessSoundDevice(HeadlessPlatform& owner) : owner_(owner) {}
  bool open() override { return owner_.soundFailStep_ != 1; }
  bool setPriority() override { return owner_.soundFailStep_ != 2; }
  bool createPrimary() override { return owner_.soundFailStep_ != 3; }
  bool setFormat() override { return owner_.soundFailStep_ != 4; }
  bool createRing(uint32_t bytes) override {
    if (owner_.soundFailStep_ == 5) return false;
    return owner_.ring_.create(bytes);
  }
  bool play() override {
    if (owner_.soundFailStep_ == 6) return false;
    owner_.soundPlaying_ = true;
    return true;
  }
  void stop() override { owner_.soundPlaying_ = false; }
  bool lock(uint32_t offset, uint32_t bytes, bool entireRing, SoundLock& out) override {
    if (owner_.soundLockFails_) return false;
    return owner_.ring_.lock(offset, bytes, entireRing, out);
  }
  // Every sample handed back is recorded as played, so tests and the runner
  // see the stream that reached the ring.
  bool unlock(const SoundLock& parts) override {
    // A lock of the whole ring silences it; it plays nothing of its own.
    const bool played = !owner_.ring_.wholeRingLocked();
    // The question about the whole ring is put above while the lock is still held. If the ring
    // refuses the unlock, nothing is recorded.
    if (!owner_.ring_.unlock()) return false;
    if (played) {
      // Part 1 goes before part 2, which keeps the recorded samples in stream order when a lock
      // wraps past the ring's end.
      record(parts.part1, parts.bytes1);
      record(parts.part2, parts.bytes2);
    }
    return true;
  }

 private:
  void record(const uint8_t* part, uint32_t bytes) {
    if (!part || !owner_.keepSamples_) return;
    // Samples are 16 bits, so an odd last byte is dropped: 7 bytes add 3 samples.
    const size_t count = bytes / 2;
    const size_t end = owner_.samples_.size();
    owner_.samples_.resize(end + count);
    std::memcpy(owner_.samples_.data() + end, part, count * 2);
  }
  HeadlessPlatform& owner_;
};

// The failure numbers skip 4, the place of setCooperative(), which returns nothing and so cannot
// report a failure.
class HeadlessKeyboard : public Keyboard {
 public:
  explicit HeadlessKeyboard(HeadlessPlatform& owner) : owner_(owner) {}
  bool create() override { return owner_.keyboardFailStep_ != 1; }
  bool createDevice() override { return owner_.keyboardFailStep_ != 2; }
  bool setDataFormat() override { return owner_.keyboardFailStep_ != 3; }
  void setCooperative() override {}
  bool acquire() override { return owner_.keyboardFailStep_ != 5; }
  bool readState(uint8_t state[256]) override {
    // On failure the caller's array is left as it was, so its contents must not be taken for a
    // fresh reading.
    if (owner_.keyReadFails_) return false;
    owner_.keys_.read(state);
    return true;
  }

 private:
  HeadlessPlatform& owner_;
};

// ---------------------------------------------------------------- platform

HeadlessPlatform::HeadlessPlatform() : handle_(static_cast<WindowHandle>(getpid())) {}
HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::clearKeys() { keys_.clear(); }

// A command whose check mark was never set reads as unchecked.
bool HeadlessPlatform::menuChecked(int command) const {
  auto found = checks_.find(command);
  return found != checks_.end() && found->second;
}

void HeadlessPlatform::setRadioGroup(const std::vector<int>& commands) {
  radioGroups_.push_back(commands);
}

void HeadlessPlatform::setPopupItems(int popupCommand, const std::vector<MenuEntry>& items) {
  std::vector<PopupItem>& kept = popups_[popupCommand];
  // The new list replaces the old one whole; an empty list leaves an empty pop-up.
  kept.clear();
  for (const MenuEntry& item : items) kept.push_back(PopupItem{item.command, item.text});
}

std::vector<HeadlessPlatform::PopupItem> HeadlessPlatform::popupItems(int popupCommand) const {
  auto found = popups_.find(popupCommand);
  return found == popups_.end() ? std::vector<PopupItem>{} : found->second;
}

void HeadlessPlatform::readControllers(uint8_t held[2]) {
  held[0] = controllerButtons_[0];
  held[1] = controllerButtons_[1];
}

bool HeadlessPlatform::configureControllers() {
  ++controllerDialogs_;
  return false;
}

// The pointers are borrowed: each one is valid only until destroyDialog() frees its dialog.
std::vector<HeadlessDialog*> HeadlessPlatform::dialogs() const {
  std::vector<HeadlessDialog*> all;
  for (const auto& dialog : dialogs_) all.push_back(dialog.get());
  return all;
}

// If several dialogs share a number, the one created first is returned.
HeadlessDialog* HeadlessPlatform::dialogByNumber(int number) const {
  for (const auto& dialog : dialogs_)
    if (dialog->number() == number) return dialog.get();
  return nullptr;
}

bool HeadlessPlatform::createMainWindow(const std::string& title, const Rect& outer,
                                        const std::vector<MenuEntry>&,
                                        const std::vector<Accelerator>& accelerators,
                                        MainWindowProc proc) {
  // A failed creation returns before anything is changed, so the state of an earlier window stays.
  if (failWindow_) return false;
  accelerators_ = accelerators;
  title_ = title;
  outer_ = outer;
  proc_ = proc;
  windowExists_ = true;
  // Clears what an earlier window left, so that a pending quit or an undelivered message does not
  // reach the new one. Check marks and disabled menu items are not reset.
  quitPosted_ = false;
  queue_.clear();
  radioGroups_.clear();
  popups_.clear();
  fullScreen_ = false;
  return true;
}

// The procedure stays stored, but with the window marked as gone sendToMainWindow() no longer
// calls it.
void HeadlessPlatform::destroyMainWindow() {
  windowExists_ = false;
  windowShown_ = false;
}

void HeadlessPlatform::showMainWindow() {
  windowShown_ = true;
  sendToMainWindow(WindowMessage{msgShowWindow});
  sendToMainWindow(WindowMessage{msgWindowPosChanged});
}

Rect HeadlessPlatform::clientRect() const {
  return Rect{0, 0, std::max(0, outer_.width() - frameWidth),
              std::max(0, outer_.height() - frameHeight)};
}

// With the outer corner at 100, 100 the client area starts at 108, 151. The size comes from
// clientRect(), which stops at 0 for a window smaller than its frame.
Rect HeadlessPlatform::clientRectOnScreen() const {
  Rect client = clientRect();
  int left = outer_.left + frameWidth / 2;
  int top = outer_.top + captionAndMenu;
  return Rect{left, top, left + client.width(), top + client.height()};
}

void HeadlessPlatform::moveMainWindow(const Rect& outer) {
  outer_ = outer;
  sendToMainWindow(WindowMessage{msgWindowPosChanged});
}

void HeadlessPlatform::sendToMainWindow(const WindowMessage& message) {
  if (proc_ && windowExists_) proc_(message);
}

// The message is queued, not delivered, so the procedure sees the file only when the queue is next
// emptied. The same holds for command().
void HeadlessPlatform::dropFile(const std::string& path) {
  WindowMessage message{msgDropFiles};
  message.path = path;
  postMessage(handle_, message);
}

void HeadlessPlatform::command(int number) {
  WindowMessage message{msgCommand};
  message.wParam = static_cast<uintptr_t>(number);
  postMessage(handle_, message);
}

void HeadlessPlatform::typeKey(WindowHandle window, const KeyPress& key) {
  // The key stays down in the keyboard state after this call, until setKey() releases it or
  // clearKeys() is called.
  keys_.press(key.scanCode);
  const std::vector<int>* ownKeys = nullptr;
  for (const auto& dialog : dialogs_) {
    if (dialog->handle() != window) continue;
    const int focus = dialog->focusedControl();
    dialog->pressKey(focus, key.scanCode);
    // An edit box keeps what is typed into it (values, captured keys).
    const ControlKind kind = dialog->control(focus).source.kind;
    if (kind == ControlKind::edit || kind == ControlKind::readOnlyEdit) return;
    // Reaching this line means the focused control is no edit box. The dialog's own keys go along
    // to the accelerator lookup below.
    ownKeys = &dialog->ownKeys();
  }
  // A handle that is neither the main window's nor a dialog's gets no accelerators.
  if (window != handle_ && !ownKeys) return;
  if (const int number = acceleratorCommand(accelerators_, key, ownKeys)) command(number);
}

// Runs until the queue is empty, so messages that a handler posts are delivered in the same call.
// A message for a window that no longer exists is dropped.
void HeadlessPlatform::deliverQueued() {
  while (!queue_.empty()) {
    // The message is copied out and removed before delivery, because the handler may add to the
    // queue.
    auto [window, message] = queue_.front();
    queue_.pop_front();
    if (window == handle_) {
      sendToMainWindow(message);
      continue;
    }
    for (const auto& dialog : dialogs_) {
      if (dialog->handle() != window) continue;
      // Dialogs know two kinds of posted message: set-focus, and user1 for every other id.
      DialogEvent event{message.id == msgSetFocus ? DialogEventKind::setFocus
                                                  : DialogEventKind::user1};
      event.wParam = message.wParam;
      event.lParam = message.lParam;
      dialog->deliver(event);
    }
  }
}

int HeadlessPlatform::runMessageLoop() {
  for (;;) {
    // The queue is emptied before the quit is looked at, so messages posted ahead of a quit are
    // still delivered.
    deliverQueued();
    if (quitPosted_) break;
    if (idle_) {
      // A copy is called because the handler may install another one while it runs, which would
      // destroy the function being executed.
      auto handler = idle_;
      handler();
      // Work posted by the idle handler keeps the loop going. An idle call that posts nothing ends
      // it through the close below.
      if (!queue_.empty() || quitPosted_) continue;
    }
    // Nothing more will ever arrive: behave as if the user closed the window.
    if (proc_ && windowExists_) {
      sendToMainWindow(WindowMessage{msgClose});
      // A procedure that answers the close without quitting would leave the loop running forever,
      // so a quit with code 0 is posted for it. A quit code it did set is kept.
      if (!quitPosted_) postQuit(0);
    } else {
      postQuit(0);
    }
  }
  // Cleared so that the loop can be run again; the code stays for the return.
  quitPosted_ = false;
  return quitCode_;
}

// The handler runs before delivery, so what it posts arrives in this same pump. Once a quit is
// posted the queue is left for runMessageLoop(), which empties it before it ends.
void HeadlessPlatform::pumpPending() {
  if (pump_) pump_();
  if (!quitPosted_) deliverQueued();
}

uint32_t HeadlessPlatform::tickMs() { return realClock_ ? PosixPlatform::tickMs() : clock_; }

// The virtual clock moves at once and without waiting: sleepMs(16) at 1000 makes tickMs() return
// 1016.
void HeadlessPlatform::sleepMs(uint32_t ms) {
  if (realClock_)
    PosixPlatform::sleepMs(ms);
  else
    clock_ += ms;
}

void HeadlessPlatform::postQuit(int code) {
  quitPosted_ = true;
  quitCode_ = code;
}

void HeadlessPlatform::postMessage(WindowHandle window, const WindowMessage& message) {
  queue_.emplace_back(window, message);
}

BoxResult HeadlessPlatform::messageBox(WindowHandle owner, const std::string& text,
                                       const std::string& caption, BoxKind kind) {
  boxes_.push_back(RecordedBox{owner, caption, text, kind});
  if (echoBoxes_) std::fprintf(stderr, "message: %s\n", text.c_str());
  // A plain OK box returns before the queued answers are touched, so answers need to be queued
  // only for boxes that ask something.
  if (kind == BoxKind::ok) return BoxResult::ok;
  BoxResult answer = defaultAnswer_;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  return answer;
}

int HeadlessPlatform::chooseItem(WindowHandle, const std::string& text, const std::string&,
                                 const std::vector<std::string>& items) {
  choices.push_back(RecordedChoice{text, items});
  if (echoBoxes_) {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
    std::fprintf(stderr, "choice: %s (%s)\n", text.c_str(), list.c_str());
  }
  // Without a queued answer the choice counts as cancelled. A queued index is returned as it is,
  // without a check against the items.
  if (choiceAnswers_.empty()) return -1;
  const int answer = choiceAnswers_.front();
  choiceAnswers_.pop_front();
  return answer;
}

bool HeadlessPlatform::askOpenPath(WindowHandle owner, std::string& path,
                                   const std::vector<FileFilter>& filters, bool, int* filter) {
  lastFilters = filters;
  lastInitialPath = path;
  lastPathOwner = owner;
  lastFilterShown = filter ? *filter : -1;
  if (pathAnswers_.empty()) return false;
  std::string answer = pathAnswers_.front();
  pathAnswers_.pop_front();
  // An empty path is how answerCancel() marks a cancelled dialog. It is used up like any answer,
  // and the caller's path and filter stay unchanged.
  if (answer.empty()) return false;
  path = answer;
  // Unlike the paths, the filter answer is not used up: it applies to each later dialog that
  // passes a filter.
  if (filter && filterAnswer_ >= 0) *filter = filterAnswer_;
  return true;
}

bool HeadlessPlatform::askSavePath(WindowHandle owner, std::string& path,
                                   const std::vector<FileFilter>& filters,
                                   const std::string& defaultExtension) {
  lastDefaultExtension = defaultExtension;
  // Shares the queue of path answers with the open dialog, so answers must be queued in the order
  // the two are asked. No filter is passed, so lastFilterShown becomes -1.
  return askOpenPath(owner, path, filters, false);
}

Dialog* HeadlessPlatform::createDialog(const DialogTemplate& dialogTemplate, DialogProc proc) {
  dialogs_.push_back(
      std::make_unique<HeadlessDialog>(dialogTemplate, proc, nextDialogHandle_++, depth_));
  // The dialog is in the list before its created event, so its procedure can already be reached by
  // number or handle. The pointer is taken first because the procedure may create further dialogs,
  // after which back() would be another one.
  HeadlessDialog* dialog = dialogs_.back().get();
  dialog->deliver(DialogEvent{DialogEventKind::created});
  return dialog;
}

// A pointer that is not in the list, null included, does nothing. The destroy event comes while
// the dialog still exists; afterwards the pointer is dead.
void HeadlessPlatform::destroyDialog(Dialog* dialog) {
  auto found = std::find_if(dialogs_.begin(), dialogs_.end(),
                            [dialog](const auto& owned) { return owned.get() == dialog; });
  if (found == dialogs_.end()) return;
  (*found)->deliver(DialogEvent{DialogEventKind::destroy});
  dialogs_.erase(found);
}

std::unique_ptr<Display> HeadlessPlatform::createDisplay() {
  return std::make_unique<HeadlessDisplay>(*this);
}

std::unique_ptr<SoundDevice> HeadlessPlatform::createSoundDevice() {
  return std::make_unique<HeadlessSoundDevice>(*this);
}

std::unique_ptr<Keyboard> HeadlessPlatform::createKeyboard() {
  return std::make_unique<HeadlessKeyboard>(*this);
}

bool HeadlessPlatform::openSharedBlock(const std::string& name, size_t size, SharedBlock& out) {
  // Without the test for an empty suffix every name would match. The length test keeps the
  // subtraction from wrapping below zero for a name shorter than the suffix.
  if (!failingBlockSuffix_.empty() && name.size() >= failingBlockSuffix_.size() &&
      name.compare(name.size() - failingBlockSuffix_.size(), failingBlockSuffix_.size(),
                   failingBlockSuffix_) == 0)
    return false;
  return PosixPlatform::openSharedBlock(name, size, out);
}

void* HeadlessPlatform::loadLibrary(const std::string& relativePath) {
  openedLibraries.push_back(relativePath);
  return PosixPlatform::loadLibrary(relativePath);
}

std::string HeadlessPlatform::executablePath() {
  return executablePath_.empty() ? PosixPlatform::executablePath() : executablePath_;
}

// Records the request and, unless other processes are reached for real,
// answers as the system would without starting anything.
int HeadlessPlatform::startProgram(const std::string& path, const std::string& parameter) {
  // Noted before the outcome is known, so failed starts are in the list too.
  startedPrograms.emplace_back(path, parameter);
  if (realPeers_) return PosixPlatform::startProgram(path, parameter);
  if (access(path.c_str(), X_OK) == 0) return 0;
  auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  // Gives 2 when the folder exists but the file cannot be executed, and 3 when the folder is
  // missing. A path without a slash is looked up in the current folder.
  return access(folder.c_str(), F_OK) == 0 ? 2 : 3;
}

bool HeadlessPlatform::sendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) {
  sentMessages.push_back(SentMessage{window, message, wParam, lParam});
  // When messages are only recorded, sending always succeeds, whether or not the window is in
  // liveWindows.
  return !realPeers_ || PosixPlatform::sendWindowMessage(window, message, wParam, lParam);
}

bool HeadlessPlatform::isWindow(WindowHandle window) {
  if (realPeers_) return PosixPlatform::isWindow(window);
  return std::find(liveWindows.begin(), liveWindows.end(), window) != liveWindows.end();
}

// The cast is not checked at run time: the installed platform must be a HeadlessPlatform, or using
// the result is undefined behaviour.
HeadlessPlatform& headless() { return static_cast<HeadlessPlatform&>(platform()); }
