// The seam between the emulator and the system it runs on. Everything above
// platform/ reaches windows, dialogs, message boxes, the display, the sound
// device, the keyboard, shared memory, libraries, the clock and files through
// the one installed Platform instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using WindowHandle = uint32_t;

// Window messages. The named ids are our own; peers share the numeric ones.
enum MessageId : uint32_t {
  msgClose = 1,
  msgDestroy,
  msgSetFocus,
  msgKillFocus,
  msgPaint,
  msgShowWindow,
  msgWindowPosChanged,
  msgCommand,
  msgDropFiles,
  msgUser1 = 1025,       // WM_USER + 1, used between tool windows
  msgCompanion = 23344,  // the companion editor's message, both directions
};

struct WindowMessage {
  WindowMessage(uint32_t message = 0, uintptr_t w = 0, intptr_t l = 0)
      : id(message), wParam(w), lParam(l) {}
  uint32_t id;
  uintptr_t wParam;
  intptr_t lParam;
  std::string path;  // msgDropFiles: the first dropped file
};

using MainWindowProc = void (*)(const WindowMessage&);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// ---- message boxes and file dialogs ----
enum class BoxKind { ok, yesNo };
enum class BoxResult { ok, yes, no };

struct FileFilter {
  std::string text;
  std::string pattern;
};

// ---- menus and keys ----
// One entry of the main menu, in order. A pop-up opens a level that the next
// popupEnd closes; a separator has no text.
enum class MenuEntryKind { item, separator, popup, popupEnd };

struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::item;
  int command = 0;
  const char* text = "";  // with '&' before the access letter and '\t' before the key text
};

// Keys of the accelerator table in Windows virtual-key numbering
// ('0'-'9', 'A'-'Z', F1 = 0x70 ... F12 = 0x7B, Return = 0x0D).
struct Accelerator {
  int virtualKey = 0;
  bool control = false;
  int command = 0;
  bool alt = false;
};

// ---- dialogs (the tool windows) ----
enum class ControlKind {
  button,
  defaultButton,
  checkBox,
  edit,
  readOnlyEdit,
  label,
  notifyingLabel,
  groupBox,
  listBox,
  dropDownList,
  pictureView,
  monospaceList,  // a list box in a fixed-pitch font, for columns of text
};

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::label;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  bool hidden = false;
  bool centred = false;
  bool notifiesTextChanges = false;  // an edit: a command with textChange at every change
};

struct DialogTemplate {
  int number = 0;
  std::string caption;
  int width = 0, height = 0;  // dialog units
  std::vector<ControlTemplate> controls;
  // Scan codes of the keys the window handles itself: while it has the
  // keyboard they reach it alone, never also the main window's shortcuts.
  std::vector<int> ownKeys;
};

enum class DialogEventKind {
  created,
  shown,
  hidden,
  activated,
  deactivated,
  setFocus,
  command,
  mouseMove,
  leftButtonDown,
  keyDown,
  close,
  destroy,
  user1,
};

// textChange: the user changed an edit's text (only for edits that notify).
enum class Notification { click, selectionChange, doubleClick, textChange };

struct DialogEvent {
  DialogEventKind kind = DialogEventKind::created;
  int control = 0;  // command, keyDown: the control's id
  Notification notification = Notification::click;
  int x = 0, y = 0;      // mouse events, client coordinates
  int key = 0;           // keyDown: scan code
  uintptr_t wParam = 0;  // user1
  intptr_t lParam = 0;
};

class Dialog;
using DialogProc = void (*)(Dialog&, const DialogEvent&);

// A picture view's image in the desktop pixel format.
struct PixelImage {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitchBytes = 0;
};

class Dialog {
 public:
  virtual ~Dialog() = default;
  virtual WindowHandle handle() const = 0;
  virtual int number() const = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;
  virtual void setCaption(const std::string& text) = 0;
  virtual std::string caption() const = 0;

  virtual std::string text(int id) const = 0;
  virtual void setText(int id, const std::string& text) = 0;
  virtual bool checked(int id) const = 0;
  virtual void setChecked(int id, bool on) = 0;

  virtual void listReset(int id) = 0;
  virtual void listAdd(int id, const std::string& item) = 0;
  virtual void listSelect(int id, int index) = 0;
  virtual int listSelection(int id) const = 0;  // -1: none
  virtual int listCount(int id) const = 0;
  virtual std::string listItemText(int id, int index) const = 0;

  virtual void showControl(int id, bool visible) = 0;
  virtual bool controlVisible(int id) const = 0;
  virtual void focusControl(int id) = 0;
  virtual int focusedControl() const = 0;
  virtual Rect controlRect(int id) const = 0;
  virtual void moveControl(int id, const Rect& rect) = 0;
  // The client area's size in pixels; the window's frame goes around it.
  virtual void setClientSize(int width, int height) = 0;

  // The picture view's image, created on first use in the given size.
  virtual PixelImage pictureImage(int id, int width, int height) = 0;
  virtual void updatePicture(int id) = 0;
};

// ---- display ----
// The steps of opening the display; each can fail on its own.
class Display {
 public:
  virtual ~Display() = default;
  virtual bool connect() = 0;
  virtual bool setWindowed() = 0;
  virtual bool createPrimary() = 0;
  virtual bool createImage(int width, int height) = 0;
  virtual int bitsPerPixel() = 0;
  virtual bool lock(uint8_t*& base, int& pitchBytes) = 0;
  virtual void unlock() = 0;
  // Stretching copy of a rectangle of the image into the main window's client area.
  virtual void present(const Rect& source) = 0;
};

// ---- sound ----
struct SoundLock {
  uint8_t* part1 = nullptr;
  uint32_t bytes1 = 0;
  uint8_t* part2 = nullptr;
  uint32_t bytes2 = 0;
};

// 16-bit mono 44100 Hz looping ring, played continuously once started.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual bool open() = 0;
  virtual bool setPriority() = 0;
  virtual bool createPrimary() = 0;
  virtual bool setFormat() = 0;
  virtual bool createRing(uint32_t bytes) = 0;
  virtual bool play() = 0;
  virtual void stop() = 0;
  virtual bool lock(uint32_t offset, uint32_t bytes, bool entireRing, SoundLock& out) = 0;
  virtual bool unlock(const SoundLock& parts) = 0;
};

// ---- keyboard ----
// Key state in DirectInput scan-code numbering: 256 bytes, non-zero = down.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool create() = 0;
  virtual bool createDevice() = 0;
  virtual bool setDataFormat() = 0;
  virtual void setCooperative() = 0;
  virtual bool acquire() = 0;
  virtual bool readState(uint8_t state[256]) = 0;
};

// ---- registry ----
// The keys and values of HKEY_CLASSES_ROOT that the program keeps. Key paths
// are names joined by backslashes, as in nes_ext\shell\open.
enum class RegistryType : uint32_t { string = 1, binary = 3 };  // REG_SZ, REG_BINARY

struct RegistryValue {
  std::string name;  // "" is the key's unnamed (default) value
  RegistryType type = RegistryType::string;
  std::vector<uint8_t> data;
  bool operator==(const RegistryValue&) const = default;
};

// ---- desktop association ----
// A file type the desktop should open with the program.
struct FileTypeAssociation {
  std::string extension;    // ".nes"
  std::string mimeType;     // "application/x-nes-rom"
  std::string description;  // shown by file managers
  std::string executable;   // the program's full path
};

// ---- shared memory ----
struct SharedBlock {
  int fd = -1;
  void* view = nullptr;
  size_t size = 0;
};

// ---- files ----
// What went wrong with a file, in the few words the program's messages use:
// why opening failed with `error` (an errno value), and why a file of `mode`
// (st_mode) is not the regular file that was wanted.
std::string openProblem(int error);
std::string kindProblem(unsigned mode);
// Empty when `path` is a regular file (or a link to one), else why not; it
// looks without waiting, so a pipe in the file's place is told at once.
std::string regularFileProblem(const std::string& path);

// The one way the program opens a file it reads: only a regular file is
// opened. Opening never waits (a pipe without a writer, a device) and what
// was opened is checked, not a name looked at before, so nothing swapped into
// a file's place can hang the program.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  explicit operator bool() const { return file_ != nullptr; }
  std::FILE* get() const { return file_; }
  uint64_t size() const { return size_; }
  // No file of that name exists (a case several callers pass over in silence).
  bool missing() const { return missing_; }
  // Why the file could not be opened, in a few words for a message.
  const std::string& problem() const { return problem_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  bool missing_ = false;
  std::string problem_;
};

// The whole of a regular file of at most `largest` bytes into `bytes`; false,
// with `problem` saying why, for anything else (a pipe, a device, a folder).
bool readRegularFile(const std::string& path, uint64_t largest, std::string& bytes,
                     std::string& problem);

// The one way the program opens a file it writes: saves, states, settings,
// dumps, logs, traces, pictures and sound.
//
// A regular file (or a new one) is written beside its target and renamed over
// it only when everything was written, so a failed or short write keeps the
// previous file; the temporary file is TARGET.XXXXXX, locked while it is
// written. A symbolic link is followed: the file it leads to is replaced, the
// link stays. A pipe or a character device (/dev/null, a terminal, a pipe a
// program reads) cannot be replaced and is written through. A read-only file,
// a folder, a block device, a socket or a pipe that no program reads is
// refused at once (a pipe after half a second without a reader) and
// problem() says why.
//
// A file written as it goes, whose every line must survive a crash (an input
// recording), is opened `inPlace`: the same rules, but a regular file is
// emptied and written itself.
class OutputFile {
 public:
  enum Mode { replace, inPlace };
  explicit OutputFile(const std::string& path, Mode mode = replace);
  ~OutputFile();  // drops the temporary file unless commit() succeeded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  std::FILE* file() const { return file_; }
  // True when all bytes were written.
  bool write(const void* data, size_t bytes);
  // Flushes and closes; a replacement is renamed over its target. False
  // leaves a replaced target untouched.
  bool commit();
  // Why the file could not be opened or written, in a few words for a message.
  const std::string& problem() const { return problem_; }
  // The file is written as it goes: a pipe, a device, or opened in place.
  bool writesThrough() const { return through_; }

 private:
  void openRegular(Mode mode);
  void openReplacement();
  void openThrough(int fileType);

  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool through_ = false;
  bool failed_ = false;
  int keptMode_ = -1;  // the permissions of the file replaced, if there was one
  std::string problem_;
};

// A write to a pipe whose reader has gone (SIGPIPE) and a write past the
// file size limit (SIGXFSZ) fail with EPIPE and EFBIG, for the writer to
// report, instead of ending the program.
void takeWriteSignalsAsErrors();

// Removes the temporary files that replacements in `folder` left behind when
// the program was killed while writing: "NAME.XXXXXX" for every NAME that
// `owned` accepts. A temporary file whose writer still runs is locked and stays.
void removeLeftoverReplacements(const std::string& folder, bool (*owned)(const std::string& name));

// The name OutputFile had before it also wrote through pipes and devices.
using ReplacementFile = OutputFile;

// ---- the platform ----
class Platform {
 public:
  virtual ~Platform() = default;

  // Main window
  virtual bool createMainWindow(const std::string& title, const Rect& outer,
                                const std::vector<MenuEntry>& menu,
                                const std::vector<Accelerator>& accelerators,
                                MainWindowProc proc) = 0;
  virtual void destroyMainWindow() = 0;
  virtual WindowHandle mainWindow() const = 0;
  virtual void showMainWindow() = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual std::string title() const = 0;
  virtual Rect outerRect() const = 0;
  virtual Rect clientRect() const = 0;  // left/top 0
  virtual Rect clientRectOnScreen() const = 0;
  virtual void moveMainWindow(const Rect& outer) = 0;
  virtual void checkMenuItem(int command, bool on) = 0;
  // A disabled item is shown greyed and cannot be chosen.
  virtual void enableMenuItem(int command, bool enabled) = 0;
  virtual void acceptDroppedFiles() = 0;
  // Items of which one at a time carries the check mark: shown as radio marks.
  virtual void setRadioGroup(const std::vector<int>& commands) = 0;
  // Replaces the items of a pop-up whose menu entry carries a command number.
  virtual void setPopupItems(int popupCommand, const std::vector<MenuEntry>& items) = 0;
  // Full screen: the picture alone on the whole screen, without menu bar.
  virtual void setFullScreen(bool on) = 0;
  virtual bool fullScreen() const = 0;
  // A short text drawn over the picture for about two seconds.
  virtual void showNotice(const std::string& text) = 0;
  // A 256 x 240 image (0xAARRGGBB, row by row) drawn over the picture as the
  // picture is drawn, until replaced; nullptr takes it away. What a script
  // draws: it never reaches the picture itself.
  virtual void showOverlay(const uint32_t* /*pixels*/) {}
  // Where the mouse is over the picture, in its 256 x 240 pixels, and its
  // buttons; false when it is not over the picture (or there is none).
  struct MouseOverPicture {
    int x = 0, y = 0;
    bool left = false, right = false;
  };
  virtual bool mouseOverPicture(MouseOverPicture&) { return false; }

  // Message loop
  virtual int runMessageLoop() = 0;  // until the quit message; returns its code
  virtual void pumpPending() = 0;    // handles what waits, never waits
  virtual void postQuit(int code) = 0;
  virtual void postMessage(WindowHandle window, const WindowMessage& message) = 0;

  // Boxes and file dialogs
  virtual BoxResult messageBox(WindowHandle owner, const std::string& text,
                               const std::string& caption, BoxKind kind) = 0;
  // `filter`, when given, is the index of the filter the dialog shows first
  // and, once a path is chosen, of the one the user left chosen.
  virtual bool askOpenPath(WindowHandle owner, std::string& path,
                           const std::vector<FileFilter>& filters, bool mustExist,
                           int* filter = nullptr) = 0;
  virtual bool askSavePath(WindowHandle owner, std::string& path,
                           const std::vector<FileFilter>& filters,
                           const std::string& defaultExtension) = 0;
  // A list to choose one item from; the index chosen, or -1 when cancelled.
  virtual int chooseItem(WindowHandle /*owner*/, const std::string& /*text*/,
                         const std::string& /*caption*/,
                         const std::vector<std::string>& /*items*/) {
    return -1;
  }

  // Tool windows
  virtual Dialog* createDialog(const DialogTemplate& dialogTemplate, DialogProc proc) = 0;
  virtual void destroyDialog(Dialog* dialog) = 0;

  // Game controllers: the pad buttons held on the controller of pad 1 and of
  // pad 2, taps since the last read included (bit i = button i of the pads'
  // order A, B, Select, Start, Up, Down, Left, Right; set = held).
  virtual void readControllers(uint8_t held[2]) = 0;
  // The dialog that assigns controller buttons to the pad buttons; true when
  // the assignment changed.
  virtual bool configureControllers() = 0;

  // Settings beyond the configuration file, as "group/key" = text. The
  // desktop keeps them in "orvandine.ini" beside the executable.
  virtual void loadSettings() = 0;
  virtual bool saveSettings() = 0;
  virtual std::string setting(const std::string& key) const = 0;                  // "" when unset
  virtual void setSetting(const std::string& key, const std::string& value) = 0;  // "" unsets

  // Devices
  virtual std::unique_ptr<Display> createDisplay() = 0;
  virtual std::unique_ptr<SoundDevice> createSoundDevice() = 0;
  // The loudness of the sound devices created from now on, 0-100 percent of
  // what the machine produces; a backend without sound keeps none.
  virtual void setSoundVolume(int /*percent*/) {}
  virtual int soundVolume() const { return 100; }
  virtual std::unique_ptr<Keyboard> createKeyboard() = 0;

  // Shared memory: the block of that name, at least size bytes long.
  virtual bool openSharedBlock(const std::string& name, size_t size, SharedBlock& out) = 0;
  virtual void releaseSharedBlock(const std::string& name, SharedBlock& block) = 0;

  // Libraries, resolved against the executable's folder
  virtual void* loadLibrary(const std::string& relativePath) = 0;
  virtual void* librarySymbol(void* library, const char* name) = 0;
  virtual void freeLibrary(void* library) = 0;

  // Clock
  virtual uint32_t tickMs() = 0;
  virtual void sleepMs(uint32_t ms) = 0;

  // Files and programs
  virtual std::string executablePath() = 0;
  virtual bool createDirectory(const std::string& path) = 0;
  virtual int startProgram(const std::string& path, const std::string& parameter) = 0;

  // Registry. Creating a key creates its parents and opens an existing one;
  // deleting a key deletes the keys under it. False when the key is missing or
  // the store cannot be read or written.
  virtual bool createRegistryKey(const std::string& key) = 0;
  virtual bool setRegistryValue(const std::string& key, const RegistryValue& value) = 0;
  virtual bool firstRegistryValue(const std::string& key, RegistryValue& out) = 0;
  virtual bool deleteRegistryKey(const std::string& key) = 0;

  // The association as the desktop keeps it. Returns "" when done, else what
  // went wrong; a failure leaves nothing of the attempt behind.
  virtual std::string mirrorFileAssociation(const FileTypeAssociation& association) = 0;
  // Takes away what mirrorFileAssociation added, and nothing else.
  virtual void removeFileAssociationMirror() = 0;

  // Messages between processes
  virtual bool sendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;
  virtual bool isWindow(WindowHandle window) = 0;
  virtual void bringToForeground(WindowHandle window) = 0;
};

Platform& platform();
void installPlatform(Platform* instance);
