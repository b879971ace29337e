// The desktop backend: Qt 6 Widgets windows, menus, dialogs, message boxes,
// file dialogs and pictures; SDL2 sound; the keyboard state from key events.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QSize>
#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_state.h"
#include "platform/posix/posix_platform.h"

class GameControllers;
class QAction;
class QActionGroup;
class QDialog;
class QEventLoop;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QSocketNotifier;
class QTimer;
class VirtualControllerFifo;
class QWidget;
class DisplayWidget;
class QtDialog;

class QtPlatform : public PosixPlatform {
 public:
  // Creates the application object; one instance per process.
  QtPlatform();
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  static QtPlatform* instance();

  // ---- Platform ----
  bool createMainWindow(const std::string& title, const Rect& outer,
                        const std::vector<MenuEntry>& menu,
                        const std::vector<Accelerator>& accelerators, MainWindowProc proc) override;
  void destroyMainWindow() override;
  WindowHandle mainWindow() const override;
  void showMainWindow() override;
  void setTitle(const std::string& title) override;
  std::string title() const override;
  Rect outerRect() const override;
  Rect clientRect() const override;
  Rect clientRectOnScreen() const override;
  void moveMainWindow(const Rect& outer) override;
  void checkMenuItem(int command, bool on) override;
  void enableMenuItem(int command, bool enabled) override;
  void acceptDroppedFiles() override;
  void setRadioGroup(const std::vector<int>& commands) override;
  void setPopupItems(int popupCommand, const std::vector<MenuEntry>& items) override;
  void setFullScreen(bool on) override;
  bool fullScreen() const override;
  void showNotice(const std::string& text) override;
  void showOverlay(const uint32_t* pixels) override;
  bool mouseOverPicture(MouseOverPicture& out) override;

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

  Dialog* createDialog(const DialogTemplate& dialogTemplate, DialogProc proc) override;
  void destroyDialog(Dialog* dialog) override;

  std::unique_ptr<Display> createDisplay() override;
  std::unique_ptr<SoundDevice> createSoundDevice() override;
  void setSoundVolume(int percent) override { volume_ = std::clamp(percent, 0, 100); }
  int soundVolume() const override { return volume_; }
  std::unique_ptr<Keyboard> createKeyboard() override;

  void readControllers(uint8_t held[2]) override;
  bool configureControllers() override;

  // "orvandine.ini" beside the executable, or the file a test chose.
  void loadSettings() override;
  bool saveSettings() override;

  bool isWindow(WindowHandle window) override;
  void bringToForeground(WindowHandle window) override;

  // ---- the backend's own parts, the program's entry and the tests ----
  QMainWindow* mainWidget() const;
  DisplayWidget* displayWidget() const { return display_; }
  // The widget of the main window or of a dialog; nullptr for 0 and unknown handles.
  QWidget* widgetOf(WindowHandle window) const;
  QtDialog* dialogOf(WindowHandle window) const;
  std::vector<QAction*> menuActions(int command) const;
  QMenu* popupMenu(int popupCommand) const;
  GameControllers* controllers() const { return controllers_.get(); }
  void setSettingsFile(const std::string& path) { settingsFile_ = path; }
  std::string settingsFile();
  // How long a notice stays over the picture.
  static constexpr int noticeMs = 2000;

  // Bits per pixel of the desktop's pixel storage (a 24-bit visual stores 32).
  int desktopBits() const;
  void setDesktopDepth(int bits) { depthOverride_ = bits; }  // 0: the screen's own

  // The keys since the last read, taps included.
  void readKeys(uint8_t state[256]);
  void clearKeys();
  // The scan code of a key event, 0 when the key has none.
  int scanCodeOf(const QKeyEvent& event) const;
  // Every key event, once, before any window sees it.
  void keyEvent(QObject* receiver, QKeyEvent& event);

  // As the close box: the main window procedure gets msgClose.
  void requestClose();
  void applicationStateChanged(Qt::ApplicationState state);
  // Hands a message to the main window procedure at once.
  void sendToMain(const WindowMessage& message);
  void deliverPosted(WindowHandle window, const WindowMessage& message);
  bool quitPending() const { return quitPosted_; }

  // Modal windows that a quit message ends, as it ends the message loop.
  void enterModal(QDialog* dialog);
  void leaveModal(QDialog* dialog);

 private:
  void buildMenu(const std::vector<MenuEntry>& menu);
  QAction* addMenuItem(QWidget* menu, int command, const QString& text);
  void restoreMarks(QAction* triggered, int command);
  void startControllers();
  void takeControllerSettings();
  void keepControllerSettings();
  void translateAccelerator(QObject* receiver, const QKeyEvent& event, int scanCode);
  void receiveSocketMessages();

  int argc_ = 1;
  char programName_[16] = "orvandine";
  char* argv_[2] = {programName_, nullptr};
  std::unique_ptr<QApplication> application_;

  WindowHandle handle_;
  QMainWindow* window_ = nullptr;
  DisplayWidget* display_ = nullptr;
  MainWindowProc proc_ = nullptr;
  std::vector<Accelerator> accelerators_;
  std::map<int, std::vector<QPointer<QAction>>> actions_;
  std::map<int, bool> checks_;
  std::map<int, bool> disabled_;
  std::map<int, QPointer<QMenu>> popups_;
  std::vector<QPointer<QActionGroup>> radioGroups_;
  QSize clientAfterFullScreen_;  // asked for while full screen; empty: none
  QSocketNotifier* socketNotifier_ = nullptr;
  QObject* router_ = nullptr;

  QEventLoop* mainLoop_ = nullptr;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  bool closeRequested_ = false;
  bool applicationActive_ = false;
  std::vector<QPointer<QDialog>> modals_;

  std::vector<std::unique_ptr<QtDialog>> dialogs_;
  WindowHandle nextDialogHandle_ = 0x40000001;

  int depthOverride_ = 0;
  KeyState keys_;

  std::unique_ptr<GameControllers> controllers_;
  QTimer* controllerTimer_ = nullptr;
  std::unique_ptr<VirtualControllerFifo> virtualControllers_;
  std::string settingsFile_;
  int volume_ = 100;
};

// Raises and activates a window where the windowing system lets programs do so.
void bringToFront(QWidget* widget);

// The filter string of a file dialog for (display text, pattern) pairs.
QStringList fileDialogFilters(const std::vector<FileFilter>& filters);
