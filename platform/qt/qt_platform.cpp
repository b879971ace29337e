/*
 * Runs the program's desktop side on Qt: the main window and its menu, the tool windows, modal
 * boxes, controllers, settings and keys. Events become WindowMessages. sendToMain calls the window
 * procedure at once, while postMessage queues the message until the router hands it to
 * deliverPosted, which picks the receiver by handle: the process id is the main window, other
 * numbers are looked up among the dialogs. Modal boxes register while they are open, so that
 * postQuit can end them, and none opens while a quit is pending. The application object must exist
 * before any widget and outlive them all.
 */
#include "platform/qt/qt_platform.h"

#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/key_routing.h"
#include "platform/qt/controller_dialog.h"
#include "platform/qt/game_controllers.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/scan_codes.h"
#include "platform/qt/sdl_sound.h"
#include "platform/qt/virtual_controllers.h"

namespace {

// What instance() returns. The constructor sets it, and the destructor clears it only if it still
// points to the object being destroyed.
QtPlatform* current = nullptr;

QString toQt(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

// The function keys count up from here: F5 becomes 0x70 + 4 = 0x74.
constexpr int vkF1 = 0x70;
constexpr int vkReturn = 0x0D;
// How often controllers arriving and leaving are looked for while no frames run.
constexpr int controllerPollMs = 100;

// The application object: sees every key event once, before any window does,
// so that the key state follows all of the program's windows.
class OrvandineApplication : public QApplication {
 public:
  // QApplication keeps using argc and argv after construction, so both must live as long as this
  // object; the platform passes its own members.
  OrvandineApplication(int& argc, char** argv, QtPlatform& owner)
      : QApplication(argc, argv), owner_(owner) {}

  bool notify(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool key =
        type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    // A key event travels from the window to its widgets as the same object: handle it once.
    if (!key || std::find(inFlight_.begin(), inFlight_.end(), event) != inFlight_.end())
      return QApplication::notify(receiver, event);
    // Several events can be in flight at once: a key handler may open a modal box, whose own event
    // loop sends further keys through here before the outer call returns.
    inFlight_.push_back(event);
    owner_.keyEvent(receiver, *static_cast<QKeyEvent*>(event));
    bool result = QApplication::notify(receiver, event);
    // The event is searched for again because nested calls may have changed the list. It has to
    // go, since a later event can be created at the same address and would then be taken for one
    // already handled.
    inFlight_.erase(std::find(inFlight_.begin(), inFlight_.end(), event));
    return result;
  }

 private:
  QtPlatform& owner_;
  std::vector<const QEvent*> inFlight_;
};

// A message posted to a window: delivered when the event loop or the pump gets to it.
class PostedMessage : public QEvent {
 public:
  // Registered on the first call and kept, so that the type given to a posted event and the type
  // compared in the router are the same number, one that Qt uses for nothing else.
  static QEvent::Type kind() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  PostedMessage(WindowHandle window, const WindowMessage& message)
      : QEvent(kind()), window(window), message(message) {}
  WindowHandle window;
  // A copy of the message, since the event is delivered after the caller of postMessage has gone
  // on.
  WindowMessage message;
};

// Receives the posted messages of all the windows, and is the context object of the platform's
// signal connections: deleting it drops the messages still queued and cuts those connections.
class MessageRouter : public QObject {
 public:
  explicit MessageRouter(QtPlatform& owner) : owner_(owner) {}
  bool event(QEvent* event) override {
    if (event->type() != PostedMessage::kind()) return QObject::event(event);
    auto* posted = static_cast<PostedMessage*>(event);
    owner_.deliverPosted(posted->window, posted->message);
    return true;
  }

 private:
  QtPlatform& owner_;
};

// The main window. Closing only asks the procedure; the emulator decides.
class MainWindowWidget : public QMainWindow {
 public:
  explicit MainWindowWidget(QtPlatform& owner) : owner_(owner) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Refusing the event keeps Qt from hiding the window by itself; the window goes away in
    // destroyMainWindow.
    event->ignore();
    owner_.sendToMain(WindowMessage{msgClose});
  }
  void moveEvent(QMoveEvent*) override { owner_.sendToMain(WindowMessage{msgWindowPosChanged}); }
  void resizeEvent(QResizeEvent* event) override {
    QMainWindow::resizeEvent(event);
    owner_.sendToMain(WindowMessage{msgWindowPosChanged});
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    // A drag that is not accepted here brings no drop event later, so drags without a local file
    // are turned away at the window's edge.
    if (firstLocalFile(event->mimeData()).isEmpty()) return;
    event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (!firstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    WindowMessage dropped{msgDropFiles};
    dropped.path = QFile::encodeName(path).toStdString();
    // Posted rather than sent, so that the drag and drop exchange with the other program is over
    // before the procedure starts to load the file.
    owner_.postMessage(owner_.mainWindow(), dropped);
  }

 private:
  static QString firstLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    // The first local file wins: of a web address, /a.nes and /b.nes the result is /a.nes, and the
    // rest is ignored. An empty string means there was none.
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) return url.toLocalFile();
    return QString();
  }
  QtPlatform& owner_;
};

// The key state is gathered from Qt's key events by the platform, so there is no device to open or
// acquire: those steps just succeed, and readState copies the platform's table.
class QtKeyboard : public Keyboard {
 public:
  explicit QtKeyboard(QtPlatform& owner) : owner_(owner) {}
  bool create() override { return true; }
  bool createDevice() override { return true; }
  bool setDataFormat() override { return true; }
  void setCooperative() override {}
  bool acquire() override { return true; }
  bool readState(uint8_t state[256]) override {
    owner_.readKeys(state);
    return true;
  }

 private:
  QtPlatform& owner_;
};

Rect toRect(const QRect& area) {
  // Built from width and height because QRect::right() names the last pixel inside, while Rect's
  // right edge lies one past it: left 10 and width 5 give 15 here, where right() would give 14.
  return Rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// The top-level widget behind a receiver of a key event (a widget or its window).
QWidget* widgetOfReceiver(QObject* receiver) {
  if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget;
  // Qt hands a key to the QWindow first, which is no widget, so the top-level widgets are searched
  // for the one shown in it. Receivers that are neither widget nor window give nullptr.
  if (receiver && receiver->isWindowType()) {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (static_cast<QObject*>(widget->windowHandle()) == receiver) return widget;
  }
  return nullptr;
}

// The virtual-key number that an accelerator entry would name for this key.
int virtualKeyOf(const QKeyEvent& event, int scanCode) {
  // Indexed by scan code minus 16: code 30 gives index 14, 'A', and code 50 gives index 34, 'M'.
  // The zeros stand for the keys between the letter rows.
  static const char letters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  // The digit row is '0'-'9' whatever the layout prints on it; the numeric pad is not.
  if (scanCode >= 2 && scanCode <= 11) return scanCode == 11 ? '0' : '0' + scanCode - 1;
  // The digit row has been dealt with: scan code 4 gave '0' + 4 - 1 = '3', and 11 gave '0'. The
  // tests below go by what the layout makes of the key.
  const int key = event.key();
  // Keys of the numeric pad stop here, so that its digits and its Enter never count as
  // accelerators.
  if (event.modifiers() & Qt::KeypadModifier) return 0;
  if (key == Qt::Key_Return) return vkReturn;
  // Qt numbers these keys by their capital letters, as the accelerator table does, so the value
  // passes unchanged.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vkF1 + (key - Qt::Key_F1);
  // The printed digit counts only when the scan code is unknown; with a known code outside the
  // digit row, a key that types a digit is not taken for that digit.
  if (key >= Qt::Key_0 && key <= Qt::Key_9 && scanCode == 0) return key;
  // A layout without Latin letters: the letter of the key's position.
  if (scanCode >= 16 && scanCode <= 50 && letters[scanCode - 16] != '\0')
    return letters[scanCode - 16];
  return 0;
}

}  // namespace

void bringToFront(QWidget* widget) {
  // Asked once, on the first call, when the application object must already exist. The offscreen
  // and minimal platforms have no window stack to raise anything in.
  static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                               QGuiApplication::platformName() != QLatin1String("minimal");
  if (!widget || !canRaise) return;
  widget->raise();
  widget->activateWindow();
}

// The owner of a modal window that closed gets the keyboard back, as on the desktop
// the program was made for; without a window manager nobody else would give it.
void giveBackFocus(QWidget* owner) {
  // The owner is null for a box opened without one, and a hidden owner stays hidden; neither gets
  // the keyboard.
  if (owner && owner->isVisible()) bringToFront(owner->window());
}

// ---------------------------------------------------------------- construction

QtPlatform::QtPlatform() : handle_(static_cast<WindowHandle>(getpid())) {
  current = this;
  application_ = std::make_unique<OrvandineApplication>(argc_, argv_, *this);
  // Hiding or closing the last window must not end the event loop; postQuit does that.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("Orvandine"));
  // It has no parent object, so the destructor deletes it by hand.
  router_ = new MessageRouter(*this);
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, router_,
                   [this](Qt::ApplicationState state) { applicationStateChanged(state); });
}

QtPlatform::~QtPlatform() {
  // The order matters: whatever uses widgets, timers or Qt's event system goes first, and the
  // application object goes last.
  virtualControllers_.reset();
  controllers_.reset();
  dialogs_.clear();
  if (window_) destroyMainWindow();
  // Objects given to deleteLater wait for an event loop that will not run again, so they are
  // deleted now, while the application still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete router_;
  // From here on postMessage does nothing, so that late events during the rest of the shutdown
  // cannot reach a deleted router.
  router_ = nullptr;
  closeMessageSocket();
  application_.reset();
  if (current == this) current = nullptr;
}

QtPlatform* QtPlatform::instance() { return current; }

// ---------------------------------------------------------------- main window

bool QtPlatform::createMainWindow(const std::string& title, const Rect& outer,
                                  const std::vector<MenuEntry>& menu,
                                  const std::vector<Accelerator>& accelerators,
                                  MainWindowProc proc) {
  // There is one main window at a time; a second call fails until destroyMainWindow has run.
  if (window_) return false;
  auto* window = new MainWindowWidget(*this);
  window->setWindowTitle(toQt(title));
  // destroyMainWindow deletes the window itself, so Qt must not do it as well on a close.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  display_ = new DisplayWidget(*this, window);
  window->setCentralWidget(display_);
  window->setStyleSheet(QString());
  // Set before buildMenu, which puts the entries into window_'s menu bar.
  window_ = window;
  buildMenu(menu);
  accelerators_ = accelerators;
  window_->move(outer.left, outer.top);
  window_->resize(std::max(1, outer.width()), std::max(1, outer.height()));
  // Set after the window has its menu, size and place, so that the move and resize events of this
  // set-up do not reach the new procedure.
  proc_ = proc;
  quitPosted_ = false;

  // Other programs (the companion editor) reach this window through its socket.
  if (openMessageSocket(handle_)) {
    socketNotifier_ = new QSocketNotifier(messageSocket(), QSocketNotifier::Read, router_);
    QObject::connect(socketNotifier_, &QSocketNotifier::activated, router_,
                     [this] { receiveSocketMessages(); });
  }
  // A close asked for before there was a window was only noted by requestClose; now it can be
  // queued and is handled once events are processed.
  if (closeRequested_) postMessage(handle_, WindowMessage{msgClose});
  startControllers();
  return true;
}

// Turns the flat list into nested menus with a stack of open pop-ups: a popup entry opens a level,
// popupEnd closes it, and an item goes into the innermost open one. With none open an item lands
// on the bar itself, and a surplus popupEnd is ignored. The tables are emptied but the bar is not,
// so this expects a new window.
void QtPlatform::buildMenu(const std::vector<MenuEntry>& menu) {
  actions_.clear();
  popups_.clear();
  radioGroups_.clear();
  std::vector<QMenu*> open;
  QMenuBar* bar = window_->menuBar();
  for (const MenuEntry& entry : menu) {
    switch (entry.kind) {
      case MenuEntryKind::popup: {
        QMenu* popup = open.empty() ? bar->addMenu(QString::fromUtf8(entry.text))
                                    : open.back()->addMenu(QString::fromUtf8(entry.text));
        open.push_back(popup);
        // Only pop-ups with a command number are remembered, since setPopupItems finds them by
        // that number.
        if (entry.command != 0) {
          // A pop-up whose items the program fills in: empty until it does.
          popup->menuAction()->setData(entry.command);
          popup->setEnabled(false);
          popups_[entry.command] = popup;
        }
        break;
      }
      case MenuEntryKind::popupEnd:
        if (!open.empty()) open.pop_back();
        break;
      case MenuEntryKind::separator:
        if (!open.empty()) open.back()->addSeparator();
        break;
      case MenuEntryKind::item: {
        addMenuItem(open.empty() ? static_cast<QWidget*>(bar) : open.back(), entry.command,
                    QString::fromUtf8(entry.text));
        break;
      }
    }
  }
}

// The text after the tab is what the menu shows in its key column.
QAction* QtPlatform::addMenuItem(QWidget* menu, int command, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setData(command);
  QObject::connect(action, &QAction::triggered, router_, [this, action, command] {
    // Done before the command is posted, so that the procedure sees the marks as the program last
    // set them, not as the click left them.
    restoreMarks(action, command);
    WindowMessage message{msgCommand};
    message.wParam = static_cast<uintptr_t>(command);
    postMessage(handle_, message);
  });
  // Looked up by number, so a command disabled before its item existed starts out disabled; an
  // unknown number reads as enabled.
  action->setEnabled(!disabled_[command]);
  // Several items may carry the same command; all of them are enabled and checked together.
  actions_[command].push_back(action);
  return action;
}

// The desktop toggles a checkable item (and its radio group) by itself; the
// emulator sets the marks.
void QtPlatform::restoreMarks(QAction* triggered, int command) {
  if (!triggered->isCheckable()) return;
  if (QActionGroup* group = triggered->actionGroup()) {
    // The whole group is reset, because the click also took the mark from another item: with 1
    // marked and 2 clicked, Qt marks 2 and clears 1, and checks_ puts the mark back on 1.
    for (QAction* action : group->actions()) action->setChecked(checks_[action->data().toInt()]);
    return;
  }
  triggered->setChecked(checks_[command]);
}

void QtPlatform::destroyMainWindow() {
  if (!window_) return;
  // The notifier goes before the socket is closed, so that it never watches a descriptor that is
  // closed or used again for something else.
  if (socketNotifier_) {
    delete socketNotifier_;
    socketNotifier_ = nullptr;
  }
  closeMessageSocket();
  window_->hide();
  delete window_;
  window_ = nullptr;
  // The picture widget was a child of the window and died with it; so did the menu's actions,
  // whose tables are emptied below. disabled_ and checks_ stay, for the items of a later window.
  display_ = nullptr;
  clientAfterFullScreen_ = QSize();
  // Stopped but kept, like the controllers: startControllers starts it again with the next window.
  if (controllerTimer_) controllerTimer_->stop();
  actions_.clear();
  popups_.clear();
  radioGroups_.clear();
  proc_ = nullptr;
}

WindowHandle QtPlatform::mainWindow() const { return window_ ? handle_ : 0; }
QMainWindow* QtPlatform::mainWidget() const { return window_; }

void QtPlatform::showMainWindow() {
  if (!window_) return;
  window_->show();
  bringToFront(window_);
  // Sent after show(), so that the procedure finds the window visible and can read its actual
  // position.
  sendToMain(WindowMessage{msgShowWindow});
  sendToMain(WindowMessage{msgWindowPosChanged});
}

void QtPlatform::setTitle(const std::string& title) {
  if (window_) window_->setWindowTitle(toQt(title));
}

std::string QtPlatform::title() const { return window_ ? fromQt(window_->windowTitle()) : ""; }

Rect QtPlatform::outerRect() const { return window_ ? toRect(window_->frameGeometry()) : Rect{}; }

Rect QtPlatform::clientRect() const {
  // The client area is the picture widget alone, without the menu bar, and its own corner is the
  // origin.
  return display_ ? Rect{0, 0, display_->width(), display_->height()} : Rect{};
}

Rect QtPlatform::clientRectOnScreen() const {
  if (!display_) return Rect{};
  QPoint origin = display_->mapToGlobal(QPoint(0, 0));
  return Rect{origin.x(), origin.y(), origin.x() + display_->width(),
              origin.y() + display_->height()};
}

void QtPlatform::moveMainWindow(const Rect& outer) {
  if (!window_) return;
  // The client area the caller computed from the current frame, caption and menu.
  const Rect oldOuter = outerRect(), oldClient = clientRect();
  // What surrounds the client area now is taken off the wanted outer size. With 520 x 500 outside
  // and 512 x 448 inside, a wanted 528 x 510 gives a client area of 528 - 8 = 520 by 510 - 52 =
  // 458.
  const int clientWidth = std::max(1, outer.width() - (oldOuter.width() - oldClient.width()));
  const int clientHeight = std::max(1, outer.height() - (oldOuter.height() - oldClient.height()));
  if (window_->isFullScreen()) {
    // The screen stays filled; the window gets that size when it is a window again.
    clientAfterFullScreen_ = QSize(clientWidth, clientHeight);
    return;
  }
  // Differs from the sum above: this is what the window's own size holds besides the picture,
  // without the frame of the window manager, because resize() does not count that frame.
  const int sides = window_->width() - display_->width();
  const int decoration = window_->height() - display_->height();
  int menuHeight = decoration;
  if (QMenuBar* bar = window_->menuBar(); bar->isVisible()) {
    // A narrower window may need a second menu row. With a bar 22 high that wants 44, a decoration
    // of 22 becomes 22 - 22 + 44 = 44, and the picture keeps its height.
    const int wanted = bar->heightForWidth(clientWidth + sides);
    if (wanted > 0) menuHeight = decoration - bar->height() + wanted;
  }
  window_->setMinimumSize(0, 0);
  window_->resize(clientWidth + sides, clientHeight + menuHeight);
  // A menu bar that wraps differently at the new width: correct once.
  const int missing = clientHeight - display_->height();
  // Only a visible window has been laid out by the resize above; in a hidden one the picture's
  // height is still the old one and tells nothing.
  if (missing != 0 && window_->isVisible())
    window_->resize(window_->width(), window_->height() + missing);
  window_->move(outer.left, outer.top);
}

void QtPlatform::enableMenuItem(int command, bool enabled) {
  // Kept by number even when no item has the command yet; addMenuItem reads it for items made
  // later.
  disabled_[command] = !enabled;
  for (QAction* action : menuActions(command))
    if (action) action->setEnabled(enabled);
}

void QtPlatform::checkMenuItem(int command, bool on) {
  checks_[command] = on;
  auto found = actions_.find(command);
  if (found == actions_.end()) return;
  for (QAction* action : found->second) {
    if (!action) continue;
    // Only a checkable action shows a mark, so this comes before the mark itself.
    action->setCheckable(true);
    action->setChecked(on);
    // A radio group moves its mark by itself: the others are unchecked now.
    if (QActionGroup* group = action->actionGroup(); group && on)
      for (QAction* other : group->actions())
        if (other != action) checks_[other->data().toInt()] = false;
  }
}

void QtPlatform::setRadioGroup(const std::vector<int>& commands) {
  auto* group = new QActionGroup(window_);
  // The group may have no mark at all. Under this policy a click on the marked item clears it, and
  // restoreMarks sets it again.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int command : commands) {
    for (QAction* action : menuActions(command)) {
      action->setCheckable(true);
      action->setChecked(checks_[command]);
      group->addAction(action);
    }
  }
  radioGroups_.emplace_back(group);
}

void QtPlatform::setPopupItems(int popupCommand, const std::vector<MenuEntry>& items) {
  auto found = popups_.find(popupCommand);
  if (found == popups_.end() || !found->second) return;
  QMenu* popup = found->second;
  // actions() returns a list of its own, so deleting an action does not disturb the loop.
  for (QAction* action : popup->actions()) {
    const int command = action->data().toInt();
    auto& registered = actions_[command];
    // Taken out of the table before the action is deleted. A separator carries no number, reads as
    // 0 and is simply not found there.
    registered.erase(std::remove(registered.begin(), registered.end(), action), registered.end());
    delete action;
  }
  for (const MenuEntry& item : items) {
    if (item.kind == MenuEntryKind::separator)
      popup->addSeparator();
    else if (item.kind == MenuEntryKind::item)
      addMenuItem(popup, item.command, QString::fromUtf8(item.text));
  }
  // An empty pop-up is greyed out rather than opened with nothing in it.
  popup->setEnabled(!items.empty());
}

QMenu* QtPlatform::popupMenu(int popupCommand) const {
  auto found = popups_.find(popupCommand);
  return found == popups_.end() ? nullptr : found->second.data();
}

// A fresh list without the entries whose action is gone; an unknown command gives an empty one.
std::vector<QAction*> QtPlatform::menuActions(int command) const {
  std::vector<QAction*> result;
  auto found = actions_.find(command);
  if (found != actions_.end())
    for (QAction* action : found->second)
      if (action) result.push_back(action);
  return result;
}

void QtPlatform::acceptDroppedFiles() {
  if (window_) window_->setAcceptDrops(true);
}

void QtPlatform::setFullScreen(bool on) {
  if (!window_ || on == window_->isFullScreen()) return;
  if (on) {
    // Hidden first, so that the picture gets the whole screen.
    window_->menuBar()->hide();
    window_->showFullScreen();
    return;
  }
  // The window must have left the full screen before the size is applied: moveMainWindow would
  // otherwise only store it again.
  window_->showNormal();
  window_->menuBar()->show();
  if (clientAfterFullScreen_.isValid()) {
    // A size asked for while the screen was filled, kept until now.
    const QSize client = std::exchange(clientAfterFullScreen_, QSize());
    const Rect outer = outerRect(), inner = clientRect();
    // moveMainWindow expects an outer size and takes the surroundings off again, so they are added
    // here: for a client width of 512 with 520 outside and 512 inside it gets 520, and ends at
    // 512.
    moveMainWindow(Rect{outer.left, outer.top,
                        outer.left + client.width() + outer.width() - inner.width(),
                        outer.top + client.height() + outer.height() - inner.height()});
  }
}

bool QtPlatform::fullScreen() const { return window_ && window_->isFullScreen(); }

void QtPlatform::showNotice(const std::string& text) {
  if (display_) display_->showNotice(toQt(text), noticeMs);
}

void QtPlatform::showOverlay(const uint32_t* pixels) {
  if (display_) display_->setOverlay(pixels);
}

bool QtPlatform::mouseOverPicture(MouseOverPicture& out) {
  return display_ && display_->mouseOverPicture(out);
}

// ---------------------------------------------------------------- messages

void QtPlatform::sendToMain(const WindowMessage& message) {
  // Runs the procedure inside the caller, before this returns. Without a window or a procedure the
  // message is dropped.
  if (proc_ && window_) proc_(message);
}

void QtPlatform::deliverPosted(WindowHandle window, const WindowMessage& message) {
  if (window == handle_) {
    sendToMain(message);
    return;
  }
  QtDialog* dialog = dialogOf(window);
  // The dialog may have been destroyed since the message was posted; its handle then finds nothing
  // and the message is dropped.
  if (!dialog) return;
  if (message.id == msgSetFocus) {
    // The window comes to the front, as a user expects of the command that shows it.
    if (dialog->isVisible()) bringToFront(dialog->window());
    dialog->deliver(DialogEvent{DialogEventKind::setFocus});
    return;
  }
  // Every message other than msgSetFocus and msgClose reaches a dialog as user1, with both
  // parameters passed on.
  DialogEvent event{message.id == msgClose ? DialogEventKind::close : DialogEventKind::user1};
  event.wParam = message.wParam;
  event.lParam = message.lParam;
  dialog->deliver(event);
}

void QtPlatform::postMessage(WindowHandle window, const WindowMessage& message) {
  if (!router_) return;
  // Qt's queue owns the event from here and deletes it after delivery.
  QCoreApplication::postEvent(router_, new PostedMessage(window, message));
}

void QtPlatform::requestClose() {
  if (window_)
    postMessage(handle_, WindowMessage{msgClose});
  else
    closeRequested_ = true;
}

int QtPlatform::runMessageLoop() {
  // A quit posted before the loop exists has no loop to end, so the loop is not entered at all;
  // entering it would wait for a quit that has already come.
  if (!quitPosted_) {
    QEventLoop loop;
    // Points to a local object, so it is valid only while exec() runs.
    mainLoop_ = &loop;
    loop.exec(QEventLoop::AllEvents);
    mainLoop_ = nullptr;
  }
  // The quit message is taken: boxes shown during the shutdown wait for the user again.
  quitPosted_ = false;
  return quitCode_;
}

// Handles what is waiting and returns without waiting for more. Posted messages are delivered too,
// so the window procedure may run inside this call.
void QtPlatform::pumpPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtPlatform::postQuit(int code) {
  // Set before the open boxes are rejected, so that code running on after one of them finds the
  // quit pending and cannot open the next.
  quitPosted_ = true;
  quitCode_ = code;
  if (mainLoop_) mainLoop_->exit(code);
  // As the desktop's modal loops do with a quit message: they end, and the quit goes on.
  for (const QPointer<QDialog>& modal : modals_)
    if (modal) modal->reject();
}

// Each caller pairs this with leaveModal around exec(), as its dialog lives on the stack. The list
// holds guarded pointers, and leaveModal also clears out those whose dialog is gone.
void QtPlatform::enterModal(QDialog* dialog) { modals_.emplace_back(dialog); }

void QtPlatform::leaveModal(QDialog* dialog) {
  modals_.erase(
      std::remove_if(modals_.begin(), modals_.end(),
                     [dialog](const QPointer<QDialog>& open) { return !open || open == dialog; }),
      modals_.end());
}

void QtPlatform::receiveSocketMessages() {
  WindowMessage message;
  while (receiveWindowMessage(message)) postMessage(handle_, message);
}

void QtPlatform::applicationStateChanged(Qt::ApplicationState state) {
  const bool active = state == Qt::ApplicationActive;
  // Only the change between active and not active counts: going from inactive to hidden sends
  // nothing.
  if (active == applicationActive_) return;
  applicationActive_ = active;
  // No key stays down while another program has the keyboard.
  if (!active) clearKeys();
  if (window_) postMessage(handle_, WindowMessage{active ? msgSetFocus : msgKillFocus});
}

// ---------------------------------------------------------------- boxes and file dialogs

QWidget* QtPlatform::widgetOf(WindowHandle window) const {
  // No owner, or a handle that is neither the main window nor a dialog, gives nullptr, and the box
  // then opens without a parent.
  if (window == 0) return nullptr;
  if (window == handle_) return window_;
  QtDialog* dialog = dialogOf(window);
  return dialog ? dialog->window() : nullptr;
}

namespace {

// A text taller than two thirds of the screen (the About box's list of boards)
// scrolls inside the box, so that its buttons stay on the screen.
void scrollLongText(QMessageBox& box) {
  // The label is found by the name Qt gives it inside a message box; if it is not there, the box
  // is left as it is.
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  const QScreen* screen = box.screen();
  if (!label || !grid || !screen) return;
  // With 1080 rows available the limit is 720; a text up to that height stays a plain label.
  const int room = screen->availableGeometry().height() * 2 / 3;
  if (label->sizeHint().height() <= room) return;
  int row = 0, column = 0, rows = 0, columns = 0;
  // Its cells are read before the label is taken out, so that the scroll area can fill exactly the
  // same ones.
  grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
  grid->removeWidget(label);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setMinimumSize(
      label->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(), room);
  // The scroll area owns the label from here, and the box owns the scroll area once it is in the
  // grid.
  scroll->setWidget(label);
  grid->addWidget(scroll, row, column, rows, columns);
}

}  // namespace

BoxResult QtPlatform::messageBox(WindowHandle owner, const std::string& text,
                                 const std::string& caption, BoxKind kind) {
  // The answer when the box cannot be shown: a question counts as declined, so nothing is agreed
  // to unasked.
  const BoxResult refused = kind == BoxKind::ok ? BoxResult::ok : BoxResult::no;
  // A pending quit ends modal loops at once, as it will end the message loop.
  if (quitPosted_) return refused;
  QWidget* parent = widgetOf(owner);
  QMessageBox box(parent);
  box.setWindowTitle(toQt(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(toQt(text));
  box.setIcon(QMessageBox::NoIcon);
  // After setText, because the label is measured with its text.
  scrollLongText(box);
  QPushButton* yes = nullptr;
  if (kind == BoxKind::ok) {
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  } else {
    yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
  }
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  enterModal(&box);
  box.exec();
  leaveModal(&box);
  giveBackFocus(parent);
  if (kind == BoxKind::ok) return BoxResult::ok;
  // Only a click on Yes counts as yes: Escape, closing the box and a reject from postQuit all give
  // no.
  return (yes && box.clickedButton() == yes) ? BoxResult::yes : BoxResult::no;
}

QStringList fileDialogFilters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& filter : filters) {
    QString text = toQt(filter.text).trimmed();
    // Qt separates patterns by spaces: "Images" with "*.nes;*.zip" becomes "Images (*.nes *.zip)",
    // and a text that already ends with that bracket is kept. There is one entry for each filter,
    // in the same order, so askOpenPath can use the index both ways.
    QString patterns = toQt(filter.pattern).replace(';', ' ').simplified();
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    if (text.isEmpty() || text == patterns)
      list << patterns;
    else if (text.endsWith('(' + patterns + ')'))
      list << text;
    else
      list << text + QStringLiteral(" (") + patterns + ')';
  }
  if (list.isEmpty()) list << QStringLiteral("*");
  return list;
}

namespace {

// The chosen path into the caller's 260-character buffer; a longer one is refused.
bool takePath(const QString& chosen, std::string& path) {
  std::string bytes = QFile::encodeName(chosen).toStdString();
  // Counts the bytes of the encoded name, not its characters: 259 pass and 260 do not. On refusal
  // the caller's path stays as it was.
  if (bytes.empty() || bytes.size() >= 260) return false;
  path = bytes;
  return true;
}

// The extension of a name filter's first pattern: "fm2" of "FM2 movie (*.fm2)";
// empty when that pattern names no one extension ("*", "*.n*").
QString filterExtension(const QString& nameFilter) {
  // The last bracket holds the patterns, so the description may contain brackets of its own. A
  // filter without a closing one is read as bare patterns.
  const qsizetype open = nameFilter.lastIndexOf('(');
  const QString patterns = open >= 0 && nameFilter.endsWith(')')
                               ? nameFilter.mid(open + 1, nameFilter.size() - open - 2)
                               : nameFilter;
  const QString first = patterns.simplified().section(' ', 0, 0);
  if (!first.startsWith(QStringLiteral("*."))) return {};
  const QString extension = first.mid(2);
  for (const QChar c : extension)
    if (c == '*' || c == '?' || c == '[' || c == '.') return {};
  return extension;
}

}  // namespace

bool QtPlatform::askOpenPath(WindowHandle owner, std::string& path,
                             const std::vector<FileFilter>& filters, bool mustExist, int* filter) {
  if (quitPosted_) return false;
  QFileDialog dialog(widgetOf(owner));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  const QStringList nameFilters = fileDialogFilters(filters);
  dialog.setNameFilters(nameFilters);
  // An index outside the list is ignored, and the dialog starts with its first filter.
  if (filter && *filter >= 0 && *filter < nameFilters.size())
    dialog.selectNameFilter(nameFilters[*filter]);
  if (!path.empty()) dialog.selectFile(QFile::decodeName(path.c_str()));
  enterModal(&dialog);
  int accepted = dialog.exec();
  leaveModal(&dialog);
  giveBackFocus(dialog.parentWidget());
  if (accepted != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // Reported by text, so of two filters that read the same the first is returned.
  if (filter && nameFilters.contains(dialog.selectedNameFilter()))
    *filter = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter()));
  return takePath(dialog.selectedFiles().first(), path);
}

bool QtPlatform::askSavePath(WindowHandle owner, std::string& path,
                             const std::vector<FileFilter>& filters,
                             const std::string& defaultExtension) {
  if (quitPosted_) return false;
  QFileDialog dialog(widgetOf(owner));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog does not ask before an existing file is chosen, and neither does this method.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(fileDialogFilters(filters));
  if (!path.empty()) dialog.selectFile(QFile::decodeName(path.c_str()));
  enterModal(&dialog);
  int accepted = dialog.exec();
  leaveModal(&dialog);
  giveBackFocus(dialog.parentWidget());
  if (accepted != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  QString chosen = dialog.selectedFiles().first();
  // A name typed without an extension gets the one of the filter chosen, else the default one.
  QString extension = filterExtension(dialog.selectedNameFilter());
  if (extension.isEmpty()) extension = toQt(defaultExtension);
  // The extension may come with or without its dot; the dot is added once below.
  if (extension.startsWith('.')) extension.remove(0, 1);
  // Only the file name is looked at, so a dot in a folder's name does not count. With the filter
  // "FM2 movie (*.fm2)", "run" becomes "run.fm2" and "run.old" stays.
  if (!extension.isEmpty() && !QFileInfo(chosen).fileName().contains('.'))
    chosen += '.' + extension;
  return takePath(chosen, path);
}

int QtPlatform::chooseItem(WindowHandle owner, const std::string& text, const std::string& caption,
                           const std::vector<std::string>& items) {
  if (quitPosted_ || items.empty()) return -1;
  QStringList list;
  for (const std::string& item : items) list << toQt(item);
  QInputDialog dialog(widgetOf(owner));
  dialog.setWindowTitle(toQt(caption));
  dialog.setLabelText(toQt(text));
  dialog.setComboBoxItems(list);
  dialog.setOption(QInputDialog::UseListViewForComboBoxItems, true);
  enterModal(&dialog);
  const int accepted = dialog.exec();
  leaveModal(&dialog);
  giveBackFocus(dialog.parentWidget());
  if (accepted != QDialog::Accepted) return -1;
  // The choice is found again by its text, so of equal items the first one's index is returned. -1
  // means cancelled, nothing to choose from, or a quit pending.
  return static_cast<int>(list.indexOf(dialog.textValue()));
}

// ---------------------------------------------------------------- tool windows

Dialog* QtPlatform::createDialog(const DialogTemplate& dialogTemplate, DialogProc proc) {
  dialogs_.push_back(std::make_unique<QtDialog>(*this, dialogTemplate, proc, nextDialogHandle_++));
  QtDialog* dialog = dialogs_.back().get();
  // The dialog is in the list before its procedure first runs, so its handle already works there.
  // The pointer was taken beforehand, because the procedure may create further dialogs and back()
  // would then be another one.
  dialog->deliver(DialogEvent{DialogEventKind::created});
  return dialog;
}

void QtPlatform::destroyDialog(Dialog* dialog) {
  auto found = std::find_if(dialogs_.begin(), dialogs_.end(),
                            [dialog](const auto& owned) { return owned.get() == dialog; });
  if (found == dialogs_.end()) return;
  // Taken out of the list before the procedure hears of it: a second destroyDialog from inside
  // finds nothing, and posted messages no longer reach it. The object itself is deleted when this
  // method returns.
  std::unique_ptr<QtDialog> owned = std::move(*found);
  dialogs_.erase(found);
  owned->deliver(DialogEvent{DialogEventKind::destroy});
}

QtDialog* QtPlatform::dialogOf(WindowHandle window) const {
  for (const auto& dialog : dialogs_)
    if (dialog->handle() == window) return dialog.get();
  return nullptr;
}

bool QtPlatform::isWindow(WindowHandle window) {
  // The test for 0 is needed because mainWindow() is 0 while there is no window. Other handles are
  // left to PosixPlatform.
  if (window != 0 && (window == mainWindow() || dialogOf(window))) return true;
  return PosixPlatform::isWindow(window);
}

void QtPlatform::bringToForeground(WindowHandle window) {
  if (QWidget* widget = widgetOf(window)) {
    bringToFront(widget);
    return;
  }
  PosixPlatform::bringToForeground(window);
}

// ---------------------------------------------------------------- devices

int QtPlatform::desktopBits() const {
  if (depthOverride_) return depthOverride_;
  QScreen* screen = QGuiApplication::primaryScreen();
  int depth = screen ? screen->depth() : 32;
  // 24- and 30-bit visuals keep each pixel in 32 bits.
  return (depth == 24 || depth == 30) ? 32 : depth;
}

std::unique_ptr<Display> QtPlatform::createDisplay() { return createQtDisplay(*this); }

std::unique_ptr<SoundDevice> QtPlatform::createSoundDevice() {
  return std::make_unique<SdlSoundDevice>(volume_);
}

std::unique_ptr<Keyboard> QtPlatform::createKeyboard() {
  return std::make_unique<QtKeyboard>(*this);
}

// ---------------------------------------------------------------- game controllers

void QtPlatform::startControllers() {
  // Made once and kept for later windows, for which only the timer is started again.
  if (!controllers_) {
    controllers_ = std::make_unique<GameControllers>([this](const std::string& text) {
      std::fprintf(stderr, "orvandine: %s\n", text.c_str());
      showNotice(text);
    });
    // loadSettings passes over the buttons while there are no controllers, so those read earlier
    // are applied now.
    takeControllerSettings();
    virtualControllers_ = VirtualControllerFifo::fromEnvironment();
    controllerTimer_ = new QTimer(router_);
    QObject::connect(controllerTimer_, &QTimer::timeout, router_,
                     [this] { controllers_->update(); });
  }
  controllerTimer_->start(controllerPollMs);
}

void QtPlatform::readControllers(uint8_t held[2]) {
  held[0] = held[1] = 0;
  if (!controllers_) return;
  // Brought up to date before the reading, so that a frame does not depend on the timer's last
  // poll.
  controllers_->update();
  held[0] = controllers_->read(0);
  held[1] = controllers_->read(1);
}

bool QtPlatform::configureControllers() {
  if (!controllers_ || quitPosted_) return false;
  // Kept to tell whether the dialog changed anything: the result is true only for a real change,
  // and only then are the settings touched. They reach the file with saveSettings.
  const ControllerMapping before[2] = {controllers_->mapping(0), controllers_->mapping(1)};
  ControllerDialog dialog(*controllers_, window_);
  enterModal(&dialog);
  dialog.exec();
  leaveModal(&dialog);
  giveBackFocus(window_);
  // Presses made while choosing do not reach the game afterwards.
  controllers_->read(0);
  controllers_->read(1);
  if (controllers_->mapping(0) == before[0] && controllers_->mapping(1) == before[1]) return false;
  keepControllerSettings();
  return true;
}

namespace {
// In the order of the mapping's entries. Together with the group they form the names in the
// settings file, such as "Controller1/A" for pad 0, so changing one loses what was saved under it.
const char* const padButtonKeys[8] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"};
std::string controllerGroup(int pad) { return "Controller" + std::to_string(pad + 1) + "/"; }
}  // namespace

// A button name the settings hold that is no button keeps the default.
void QtPlatform::takeControllerSettings() {
  if (!controllers_) return;
  for (int pad = 0; pad < 2; ++pad) {
    // Starts from the defaults, so a button missing from the settings keeps its usual place.
    ControllerMapping mapping = GameControllers::defaultMapping();
    for (int i = 0; i < 8; ++i) {
      const int button =
          GameControllers::buttonFromName(setting(controllerGroup(pad) + padButtonKeys[i]));
      if (button >= 0) mapping[i] = button;
    }
    controllers_->setMapping(pad, mapping);
  }
}

void QtPlatform::keepControllerSettings() {
  for (int pad = 0; pad < 2; ++pad)
    for (int i = 0; i < 8; ++i)
      setSetting(controllerGroup(pad) + padButtonKeys[i],
                 GameControllers::buttonName(controllers_->mapping(pad)[i]));
}

// ---------------------------------------------------------------- settings file

std::string QtPlatform::settingsFile() {
  if (!settingsFile_.empty()) return settingsFile_;
  std::string path = executablePath();
  // Keeps everything up to the last slash. Without a slash, find_last_of gives npos, adding 1
  // wraps to 0, and the whole path is erased, which leaves a file name relative to the current
  // folder.
  path.erase(path.find_last_of('/') + 1);
  return path + "orvandine.ini";
}

void QtPlatform::loadSettings() {
  settings_.clear();
  const QString path = QFile::decodeName(settingsFile().c_str());
  const std::string problem = regularFileProblem(settingsFile());
  // A file that does not exist is no problem worth a message: the settings just stay empty.
  if (QFileInfo::exists(path) && !problem.empty()) {
    std::fprintf(stderr, "orvandine: %s cannot be read (%s); its settings are ignored\n",
                 settingsFile().c_str(), problem.c_str());
  } else if (QFileInfo::exists(path)) {
    QSettings file(path, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    // Checked before any value is taken over, so that a damaged file is ignored as a whole, not
    // read by half.
    if (file.status() != QSettings::NoError) {
      std::fprintf(stderr, "orvandine: %s is damaged or unreadable; its settings are ignored\n",
                   settingsFile().c_str());
    } else {
      for (const QString& key : keys) setSetting(fromQt(key), fromQt(file.value(key).toString()));
    }
  }
  // Also after a failed read: with the settings emptied above, the controllers go back to their
  // defaults.
  takeControllerSettings();
}

// Written whole to a new file, then put in place as every output is.
bool QtPlatform::saveSettings() {
  // The controllers' buttons are always written, so that the file shows them.
  if (controllers_) keepControllerSettings();
  const QString path = QFile::decodeName(settingsFile().c_str());
  const QString temporary = path + QStringLiteral(".new");
  // QSettings would read a left-over file and keep its old keys among the new ones.
  QFile::remove(temporary);
  {
    QSettings file(temporary, QSettings::IniFormat);
    for (const auto& [key, value] : settings_) file.setValue(toQt(key), toQt(value));
    // Forces the writing now, so that status() can tell whether it worked. The block ends the
    // QSettings object before the file is read back.
    file.sync();
    if (file.status() != QSettings::NoError) {
      QFile::remove(temporary);
      return false;
    }
  }
  QFile written(temporary);
  const bool read = written.open(QIODevice::ReadOnly);
  const QByteArray bytes = read ? written.readAll() : QByteArray();
  written.close();
  QFile::remove(temporary);
  OutputFile out(settingsFile());
  // Each step needs the one before: without a full read nothing is written, and without a full
  // write nothing is committed.
  return read && out.write(bytes.constData(), static_cast<size_t>(bytes.size())) && out.commit();
}

// ---------------------------------------------------------------- keys

void QtPlatform::readKeys(uint8_t state[256]) { keys_.read(state); }
void QtPlatform::clearKeys() { keys_.clear(); }

int QtPlatform::scanCodeOf(const QKeyEvent& event) const {
  // Asked once. On these platforms the native code names the key's position; elsewhere, or for a
  // code without an entry, the Qt key has to do, with the keypad flag telling the pad's keys from
  // the others.
  static const bool x11Codes = QGuiApplication::platformName() == QLatin1String("xcb") ||
                               QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  if (x11Codes && event.nativeScanCode() != 0)
    if (int code = scanCodeFromX11(event.nativeScanCode())) return code;
  return scanCodeFromQtKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
}

void QtPlatform::keyEvent(QObject* receiver, QKeyEvent& event) {
  const int scanCode = scanCodeOf(event);
  if (scanCode != 0) {
    // ShortcutOverride comes ahead of the press and counts as one. The releases that auto-repeat
    // makes up are ignored, because the key is still held down.
    if (event.type() != QEvent::KeyRelease)
      keys_.press(scanCode);
    else if (!event.isAutoRepeat())
      keys_.release(scanCode);
  }
  // Not for ShortcutOverride, or one stroke would post its command twice.
  if (event.type() == QEvent::KeyPress) translateAccelerator(receiver, event, scanCode);
}

void QtPlatform::translateAccelerator(QObject* receiver, const QKeyEvent& event, int scanCode) {
  if (!window_ || !proc_) return;
  QWidget* target = widgetOfReceiver(receiver);
  if (!target) return;
  QWidget* top = target->window();
  const bool toolWindow = top != window_;
  const std::vector<int>* ownKeys = nullptr;
  if (toolWindow) {
    // A tool window keeps what its edit boxes take (typed values, captured keys).
    auto dialog = std::find_if(dialogs_.begin(), dialogs_.end(),
                               [top](const auto& dialog) { return dialog->window() == top; });
    // Windows that are neither the main window nor a listed dialog get no accelerators.
    if (dialog == dialogs_.end() || qobject_cast<QLineEdit*>(top->focusWidget())) return;
    ownKeys = &(*dialog)->ownKeys();
  }
  // An open menu or a modal box has the keyboard to itself.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  // No accelerator works together with Shift or Meta; the keypad flag was removed above, as it is
  // no key the user holds.
  if (modifiers & (Qt::ShiftModifier | Qt::MetaModifier)) return;
  const bool control = (modifiers & Qt::ControlModifier) != 0;
  const bool alt = (modifiers & Qt::AltModifier) != 0;
  const int virtualKey = virtualKeyOf(event, scanCode);
  // Digits pressed in a tool window stay with that window.
  if (virtualKey == 0 || (toolWindow && virtualKey >= '0' && virtualKey <= '9')) return;
  const int command =
      acceleratorCommand(accelerators_, KeyPress{scanCode, virtualKey, control, alt}, ownKeys);
  if (command == 0) return;
  WindowMessage message{msgCommand};
  message.wParam = static_cast<uintptr_t>(command);
  // Posted, so that the command runs after the key event has finished; the key itself still goes
  // on to its widget.
  postMessage(handle_, message);
}
