// The main window: menu, accelerator keys, check marks, size, key state,
// focus, dropped files and the frame loop's message pump.
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <memory>
#include <string>

#include "app/menu_table.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_display.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

// Drives a real Qt window through the fixture's `qt` object and checks what reaches the window
// procedure, what Qt's own widgets hold and which pixels are shown. Input goes in as synthetic Qt
// events or as direct calls on `qt`; the messages that result gather in `received`, where
// commands() and count() look them up. Most checks on queued messages therefore follow settle() or
// a pump, and tests clear `received` first when earlier messages would spoil the count. Where a
// test needs the emulator's side of the exchange, it sets `reaction`, which runs inside the
// handling of a message.
class MainWindowTest : public DesktopTest {};

// The menu bar read back as the entries it was built from.
void flatten(const QList<QAction*>& actions, std::vector<MenuEntry>& out,
             std::vector<std::string>& texts) {
  // Walks the menus depth first. Each branch adds one entry to `out` and one text to `texts`, so
  // the same index in both describes the same entry; a push to one without the other would shift
  // all later comparisons.
  for (QAction* action : actions) {
    if (action->isSeparator()) {
      out.push_back(MenuEntry{MenuEntryKind::separator, 0, ""});
      texts.emplace_back();
    } else if (QMenu* popup = action->menu()) {
      // A pop-up the program fills in carries its command number.
      out.push_back(MenuEntry{MenuEntryKind::popup, action->data().toInt(), ""});
      texts.push_back(action->text().toStdString());
      flatten(popup->actions(), out, texts);
      // Qt has no action for the end of a pop-up, so the closing entry is made here. A pop-up with
      // two items thus yields four entries: popup, item, item, popupEnd.
      out.push_back(MenuEntry{MenuEntryKind::popupEnd, 0, ""});
      texts.emplace_back();
    } else {
      out.push_back(MenuEntry{MenuEntryKind::item, action->data().toInt(), ""});
      texts.push_back(action->text().toStdString());
    }
  }
}

TEST_F(MainWindowTest, MenuBarHoldsEveryEntryWithItsTextCommandAndKeyText) {
  openMainWindow();
  std::vector<MenuEntry> built;
  std::vector<std::string> texts;
  flatten(window->menuBar()->actions(), built, texts);
  const auto& expected = mainMenu();
  // This has to stop the test on a mismatch, because the loop below indexes `built` and `texts` by
  // the size of `expected`.
  ASSERT_EQ(built.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(built[i].kind, expected[i].kind);
    EXPECT_EQ(built[i].command, expected[i].command);
    EXPECT_EQ(texts[i], expected[i].text);
  }
  // The key text after the tab is what the menu shows in its shortcut column.
  ASSERT_EQ(qt.menuActions(40001).size(), 1u);
  EXPECT_EQ(qt.menuActions(40001)[0]->text(), QStringLiteral("&Open...\tCtrl + O"));
  EXPECT_EQ(window->menuBar()->actions().size(), 6);
  EXPECT_EQ(window->menuBar()->actions()[0]->text(), QStringLiteral("&File"));
  EXPECT_EQ(window->menuBar()->actions()[5]->text(), QStringLiteral("&Help"));
}

TEST_F(MainWindowTest, MenuItemSendsItsCommandAndKeepsTheMarkTheEmulatorSet) {
  openMainWindow();
  // The two marks start out different, so that a change to either one shows after both items are
  // triggered.
  qt.checkMenuItem(40029, true);
  qt.checkMenuItem(40030, false);
  QAction* ntsc = qt.menuActions(40029).at(0);
  QAction* pal = qt.menuActions(40030).at(0);
  EXPECT_TRUE(ntsc->isChecked());
  EXPECT_FALSE(pal->isChecked());
  pal->trigger();
  ntsc->trigger();
  settle();
  // The commands come in the order of the triggers, PAL first. A checkable QAction normally flips
  // its own mark on trigger(), so the marks checked next hold only if the window undoes that.
  EXPECT_EQ(commands(), (std::vector<int>{40030, 40029}));
  // Only the procedure moves the marks.
  EXPECT_TRUE(ntsc->isChecked());
  EXPECT_FALSE(pal->isChecked());
  EXPECT_FALSE(qt.menuActions(40001).at(0)->isChecked());
}

// Translates the virtual key codes of the accelerator table into Qt keys. Return is picked out
// first, and codes from 0x70 up count as function keys: 0x74 gives Key_F1 + 4, which is Key_F5.
// Letters must be capitals, since lower case codes such as 'p' (0x70) would land in the function
// key range.
Qt::Key qtKeyOf(int virtualKey) {
  if (virtualKey == 0x0D) return Qt::Key_Return;
  if (virtualKey >= 0x70) return static_cast<Qt::Key>(Qt::Key_F1 + (virtualKey - 0x70));
  return static_cast<Qt::Key>(virtualKey);  // '0'-'9' and 'A'-'Z' are Qt's own codes
}

TEST_F(MainWindowTest, EveryAcceleratorKeySendsItsCommand) {
  openMainWindow();
  for (const Accelerator& key : acceleratorTable()) {
    SCOPED_TRACE(key.command);
    // Cleared for each key, so that the comparison below also catches a key that sends its command
    // twice or sends a second one.
    received.clear();
    Qt::KeyboardModifiers modifiers = key.control ? Qt::ControlModifier : Qt::NoModifier;
    if (key.alt) modifiers |= Qt::AltModifier;
    QTest::keyClick(window, qtKeyOf(key.virtualKey), modifiers);
    settle();
    EXPECT_EQ(commands(), std::vector<int>{key.command});
  }
}

struct NoCommandKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

TEST_F(MainWindowTest, KeysThatNoAcceleratorNamesSendNothing) {
  openMainWindow();
  // These are near misses: keys with a modifier too many or too few, or from the keypad. Modifiers
  // have to match exactly: F5 alone sends 40017 in the tool window test below, but nothing with
  // Shift or Ctrl held.
  const NoCommandKey keys[] = {
      {"O without Ctrl", Qt::Key_O, Qt::NoModifier},
      {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier},
      {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier},
      {"Alt+Ctrl+O", Qt::Key_O, Qt::ControlModifier | Qt::AltModifier},
      {"keypad 1", Qt::Key_1, Qt::KeypadModifier},
      {"Ctrl+1", Qt::Key_1, Qt::ControlModifier},
      {"F3", Qt::Key_F3, Qt::NoModifier},
      {"Return without Alt", Qt::Key_Return, Qt::NoModifier},
      {"Alt+F11", Qt::Key_F11, Qt::AltModifier},
      {"Q without Ctrl", Qt::Key_Q, Qt::NoModifier},
  };
  for (const NoCommandKey& key : keys) {
    SCOPED_TRACE(key.name);
    received.clear();
    QTest::keyClick(window, key.key, key.modifiers);
    // Without this wait an empty list would prove nothing, as a command could still be queued.
    settle();
    EXPECT_TRUE(commands().empty());
  }
}

TEST_F(MainWindowTest, ToolWindowsKeepTheKeysTheirEditBoxesTake) {
  openMainWindow();
  // A small form built by hand, with one edit box (1041) and one button (1039), is enough to
  // compare a control that takes typing with one that does not.
  DialogTemplate form;
  form.number = 127;
  form.caption = "Memory Search";
  form.width = 100;
  form.height = 40;
  form.controls.push_back(ControlTemplate{1041, ControlKind::edit, "", 5, 5, 60, 12});
  form.controls.push_back(ControlTemplate{1039, ControlKind::button, "Find", 5, 20, 40, 14});
  Dialog* dialog = qt.createDialog(form, nullptr);
  dialog->show();
  settle();
  // The key events go straight to the controls' own widgets, so the test needs the Qt widget
  // behind each control number.
  QWidget* edit = qt.dialogOf(dialog->handle())->controlWidget(1041);
  QWidget* button = qt.dialogOf(dialog->handle())->controlWidget(1039);
  dialog->focusControl(1041);
  QTest::keyClick(edit, Qt::Key_5);
  QTest::keyClick(edit, Qt::Key_F5);
  QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(commands().empty());
  // The digit went into the box, while F5 and Ctrl+N neither changed the text nor sent a command.
  EXPECT_EQ(dialog->text(1041), "5");
  // Elsewhere in a tool window the keys work, but digits stay digits.
  dialog->focusControl(1039);
  QTest::keyClick(button, Qt::Key_5);
  QTest::keyClick(button, Qt::Key_F5);
  QTest::keyClick(button, Qt::Key_N, Qt::ControlModifier);
  settle();
  // F5 gives 40017 and Ctrl+N gives 40008, in the order pressed. The 5 typed on the button adds
  // nothing to the list.
  EXPECT_EQ(commands(), (std::vector<int>{40017, 40008}));
  qt.destroyDialog(dialog);
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // Index into the 256 bytes that readKeys fills. Keys that share a Qt code are told apart by the
  // keypad modifier: period is 52 but keypad . is 83. Some pairs lie 128 apart, such as Return 28
  // and keypad Enter 156, or keypad 8 at 72 and Up at 200.
  int scanCode;
};

TEST_F(MainWindowTest, KeyPressesReachTheKeyStateByScanCode) {
  openMainWindow();
  const KeyCase keys[] = {
      {"Up", Qt::Key_Up, Qt::NoModifier, 200},
      {"Down", Qt::Key_Down, Qt::NoModifier, 208},
      {"Left", Qt::Key_Left, Qt::NoModifier, 203},
      {"Right", Qt::Key_Right, Qt::NoModifier, 205},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 156},
      {"Return", Qt::Key_Return, Qt::NoModifier, 28},
      {"X", Qt::Key_X, Qt::NoModifier, 45},
      {"Z", Qt::Key_Z, Qt::NoModifier, 44},
      {"keypad 8", Qt::Key_8, Qt::KeypadModifier, 72},
      {"keypad .", Qt::Key_Period, Qt::KeypadModifier, 83},
      {"period", Qt::Key_Period, Qt::NoModifier, 52},
      {"comma", Qt::Key_Comma, Qt::NoModifier, 51},
      {"bracket", Qt::Key_BracketLeft, Qt::NoModifier, 26},
      {"digit 1", Qt::Key_1, Qt::NoModifier, 2},
      {"F5", Qt::Key_F5, Qt::NoModifier, 63},
  };
  for (const KeyCase& key : keys) {
    SCOPED_TRACE(key.name);
    // The array starts uninitialised, so readKeys must write all 256 bytes, those of released keys
    // included; the count below reads every one.
    uint8_t state[256];
    QTest::keyPress(window, key.key, key.modifiers);
    qt.readKeys(state);
    // A held key reads as exactly 0x80, not merely as nonzero.
    EXPECT_EQ(state[key.scanCode], 0x80);
    int down = 0;
    // Counting the nonzero bytes catches a press that also marks a second key, for example keypad
    // 8 setting Up as well.
    for (uint8_t byte : state) down += byte != 0;
    EXPECT_EQ(down, 1);
    QTest::keyRelease(window, key.key, key.modifiers);
    qt.readKeys(state);
    EXPECT_EQ(state[key.scanCode], 0);
  }
}

TEST_F(MainWindowTest, LosingTheApplicationFocusReleasesEveryKeyAndStopsTheWindow) {
  openMainWindow();
  // The application is made active first, so that going inactive later is a real change; the
  // messages this causes are then cleared away.
  qt.applicationStateChanged(Qt::ApplicationActive);
  settle();
  received.clear();
  QTest::keyPress(window, Qt::Key_Z);
  QTest::keyPress(window, Qt::Key_Left);
  // No key release event is sent for Z or Left. A key let go while another program has the focus
  // would otherwise stay held.
  qt.applicationStateChanged(Qt::ApplicationInactive);
  uint8_t state[256];
  // Read before settle(), so the keys must be released by the state change itself and not when the
  // focus message is handled later.
  qt.readKeys(state);
  EXPECT_EQ(state[44], 0);
  EXPECT_EQ(state[203], 0);
  settle();
  EXPECT_EQ(count(msgKillFocus), 1);
  qt.applicationStateChanged(Qt::ApplicationActive);
  settle();
  EXPECT_EQ(count(msgSetFocus), 1);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().id, static_cast<uint32_t>(msgSetFocus));
}

// setWindowSize's arithmetic, as the video options do it.
void sizeClientArea(QtPlatform& qt, int width, int height) {
  // The difference between the outer and client sizes is what the frame and menu take up, and it
  // is added to the size asked for. With an outer size of 266 x 260 around a client area of 256 x
  // 224, asking for 512 x 448 gives 522 x 484. The top left corner stays where it was.
  Rect outer = qt.outerRect();
  Rect client = qt.clientRect();
  int outerWidth = width + (outer.width() - client.width());
  int outerHeight = height + (outer.height() - client.height());
  qt.moveMainWindow(Rect{outer.left, outer.top, outer.left + outerWidth, outer.top + outerHeight});
}

TEST_F(MainWindowTest, MovingTheWindowKeepsTheClientAreaExactlyAsAsked) {
  openMainWindow();
  const Rect before = qt.outerRect();
  // The sizes go down as well as up, from 768 x 720 to 256 x 240, so a minimum size that kept the
  // window from shrinking would show.
  const std::pair<int, int> sizes[] = {{256, 224}, {512, 448}, {768, 720}, {256, 240}, {512, 480}};
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    received.clear();
    sizeClientArea(qt, width, height);
    settle();
    EXPECT_EQ(qt.clientRect(), (Rect{0, 0, width, height}));
    EXPECT_EQ(qt.outerRect().left, before.left);
    EXPECT_EQ(qt.outerRect().top, before.top);
    EXPECT_GE(count(msgWindowPosChanged), 1);
    // clientRect() starts at 0,0 while this one is in screen coordinates, so only the width and
    // height can be compared.
    Rect onScreen = qt.clientRectOnScreen();
    EXPECT_EQ(onScreen.width(), width);
    EXPECT_EQ(onScreen.height(), height);
  }
}

TEST_F(MainWindowTest, ShowingTitlesAndClosing) {
  openMainWindow(false);
  // The window's handle is the process id, a number that other programs can also address it by.
  EXPECT_EQ(qt.mainWindow(), static_cast<WindowHandle>(getpid()));
  EXPECT_EQ(qt.widgetOf(qt.mainWindow()), window);
  qt.showMainWindow();
  // There is no settle() before this check: the message has to arrive during showMainWindow()
  // itself.
  EXPECT_EQ(count(msgShowWindow), 1);
  EXPECT_TRUE(window->isVisible());
  qt.setTitle("Orvandine 60 fps");
  EXPECT_EQ(qt.title(), "Orvandine 60 fps");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvandine 60 fps"));
  // The close box asks the procedure; the window stays until the emulator ends it.
  window->close();
  settle();
  EXPECT_EQ(count(msgClose), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(qt.mainWidget(), window);
}

TEST_F(MainWindowTest, DroppedFileArrivesAfterDropsAreAccepted) {
  openMainWindow();
  EXPECT_FALSE(window->acceptDrops());
  qt.acceptDroppedFiles();
  EXPECT_TRUE(window->acceptDrops());
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile("/tmp/first game.nes"), QUrl::fromLocalFile("/tmp/second.nes")});
  // The events keep only a pointer to the mime data, so `data` must outlive both of them.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  EXPECT_TRUE(drop.isAccepted());
  settle();
  // Two files are dropped but a single message arrives, and it carries the path of the first; the
  // second is ignored.
  ASSERT_EQ(count(msgDropFiles), 1);
  for (const WindowMessage& message : received) {
    if (message.id == msgDropFiles) {
      EXPECT_EQ(message.path, "/tmp/first game.nes");
    }
  }
}

TEST_F(MainWindowTest, PostedMessagesReachTheProcedureInOrder) {
  openMainWindow();
  received.clear();
  WindowMessage peer{msgCompanion};
  peer.wParam = 0x32;
  peer.lParam = 0x1234;
  qt.postMessage(qt.mainWindow(), peer);
  qt.postMessage(qt.mainWindow(), WindowMessage{msgUser1});
  EXPECT_TRUE(received.empty());  // posted, not sent
  qt.pumpPending();
  // Stops the test if a message is missing, since the lines below index `received`.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].id, static_cast<uint32_t>(msgCompanion));
  EXPECT_EQ(received[0].wParam, 0x32u);
  EXPECT_EQ(received[0].lParam, 0x1234);
  EXPECT_EQ(received[1].id, static_cast<uint32_t>(msgUser1));
}

TEST_F(MainWindowTest, OtherProgramsReachTheWindowThroughItsSocket) {
  openMainWindow();
  received.clear();
  ASSERT_TRUE(qt.isWindow(qt.mainWindow()));
  ASSERT_TRUE(qt.sendWindowMessage(qt.mainWindow(), msgCompanion, 0x32, 0x4242));
  // Waits at most about a second, in 100 steps of 10 ms. qWait keeps the event loop running, which
  // the socket needs in order to be read.
  for (int i = 0; i < 100 && count(msgCompanion) == 0; ++i) QTest::qWait(10);
  ASSERT_EQ(count(msgCompanion), 1);
  for (const WindowMessage& message : received) {
    if (message.id == msgCompanion) {
      EXPECT_EQ(message.lParam, 0x4242);
    }
  }
}

// The emulator's frame loop runs inside the command handler and pumps once per frame.
struct FrameLoop {
  // These values are static and outlast a test, so each test has to reset those it relies on
  // before it starts a loop.
  static inline bool running = false;
  static inline int frames = 0;
  static inline int depth = 0;
  static inline std::vector<std::pair<int, int>> handled;  // command, frame loops on the stack
};

TEST_F(MainWindowTest, CommandsAndKeysArriveInsideTheFrameLoopsPump) {
  openMainWindow();
  FrameLoop::running = false;
  FrameLoop::frames = 0;
  FrameLoop::handled.clear();
  // Plays the emulator's part. A command is recorded before anything acts on it, so the first Run
  // is noted at depth 0 and whatever is handled inside its loop at depth 1.
  reaction = [this](const WindowMessage& message) {
    if (message.id != msgCommand) return;
    const int command = static_cast<int>(message.wParam);
    FrameLoop::handled.emplace_back(command, FrameLoop::depth);
    // Stop only clears the flag. The loop further up the stack sees it when it next checks its
    // condition, after the pump returns.
    if (command == 40004) FrameLoop::running = false;      // Stop
    if (command != 40003 || FrameLoop::depth > 0) return;  // Run
    FrameLoop::running = true;
    ++FrameLoop::depth;
    // The limit of 1000 frames turns a Stop that never arrives into a failed check instead of a
    // test that hangs.
    while (FrameLoop::running && FrameLoop::frames < 1000) {
      ++FrameLoop::frames;
      if (FrameLoop::frames == 3) qt.menuActions(40029).at(0)->trigger();  // NTSC from the menu
      if (FrameLoop::frames == 6) QTest::keyClick(window, Qt::Key_F1);     // Run again
      if (FrameLoop::frames == 9) QTest::keyClick(window, Qt::Key_F2);     // Stop
      qt.pumpPending();
    }
    --FrameLoop::depth;
  };
  QTest::keyClick(window, Qt::Key_F1);
  settle();
  // Stop is pressed in frame 9 and handled before the loop checks its condition again, so no tenth
  // frame begins.
  EXPECT_EQ(FrameLoop::frames, 9);
  // The second Run arrives at depth 1 and is recorded, but the depth check keeps it from starting
  // a loop inside the loop.
  EXPECT_EQ(FrameLoop::handled,
            (std::vector<std::pair<int, int>>{{40003, 0}, {40029, 1}, {40003, 1}, {40004, 1}}));
  // Stopped, the keys still work.
  QTest::keyClick(window, Qt::Key_F2);
  settle();
  EXPECT_EQ(FrameLoop::handled.back(), (std::pair<int, int>{40004, 0}));
}

TEST_F(MainWindowTest, ClosingDuringAFrameEndsTheLoopAndTheMessageLoop) {
  openMainWindow();
  FrameLoop::frames = 0;
  reaction = [this](const WindowMessage& message) {
    // Closing has two loops to end: the flag ends the frame loop, and the posted quit then ends
    // runMessageLoop() once the command handler has returned.
    if (message.id == msgClose) {
      FrameLoop::running = false;
      qt.postQuit(0);
    }
    if (message.id != msgCommand || message.wParam != 40003) return;
    FrameLoop::running = true;
    while (FrameLoop::running && FrameLoop::frames < 1000) {
      // The close is asked for in frame 4 and handled by the same frame's pump, which is why the
      // count stays at 4.
      if (++FrameLoop::frames == 4) qt.requestClose();
      qt.pumpPending();
    }
  };
  QTest::keyClick(window, Qt::Key_F1);
  EXPECT_EQ(qt.runMessageLoop(), 0);
  EXPECT_EQ(FrameLoop::frames, 4);
  EXPECT_EQ(count(msgClose), 1);
  // The quit was taken by the loop; a new loop waits again until the next quit.
  qt.postQuit(7);
  // This quit was posted before the loop began, so it must be kept until a loop takes it, along
  // with its exit code.
  EXPECT_EQ(qt.runMessageLoop(), 7);
}

TEST_F(MainWindowTest, PictureIsStretchedWithNearestNeighbourFromTheSourceRectangle) {
  openMainWindow();
  sizeClientArea(qt, 512, 448);
  settle();
  auto display = qt.createDisplay();
  ASSERT_TRUE(display->connect());
  ASSERT_TRUE(display->setWindowed());
  ASSERT_TRUE(display->createPrimary());
  ASSERT_TRUE(display->createImage(256, 240));
  EXPECT_EQ(display->bitsPerPixel(), 32);
  uint8_t* base = nullptr;
  int pitch = 0;
  ASSERT_TRUE(display->lock(base, pitch));
  // 256 pixels of 4 bytes each, with no padding at the end of a row.
  EXPECT_EQ(pitch, 1024);
  // Alternating red and blue columns; rows 0-7 green, as the top lines the crop hides.
  for (int y = 0; y < 240; ++y) {
    // The pitch counts bytes, so the row offset is added to the byte pointer before the cast to
    // pixels.
    auto* row = reinterpret_cast<uint32_t*>(base + y * pitch);
    for (int x = 0; x < 256; ++x) row[x] = y < 8 ? 0x0000FF00 : (x % 2 ? 0x000000FF : 0x00FF0000);
  }
  display->unlock();
  // Rows 8 to 231 make 224 lines, which fill the 448 rows of the window at exactly twice their
  // size.
  display->present(Rect{0, 8, 256, 232});
  QImage shown = qt.displayWidget()->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(512, 448));
  // At twice the size, screen columns 0 and 1 show source column 0 (red), 2 and 3 show column 1
  // (blue), and 511 shows column 255 (blue). Smooth scaling would mix the two colours near the
  // edges.
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(1, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(2, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shown.pixel(3, 447) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shown.pixel(511, 200) & 0xFFFFFF, 0x0000FFu);
  // The full picture brings the green top lines in (with the window sized for 240 lines).
  sizeClientArea(qt, 512, 480);
  settle();
  display->present(Rect{0, 0, 256, 240});
  shown = qt.displayWidget()->grab().toImage();
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
  // Screen pixel 511,479 comes from source pixel 255,239, the last one of the picture.
  EXPECT_EQ(shown.pixel(511, 479) & 0xFFFFFF, 0x0000FFu);
  // Painting asks the procedure first, so a stopped machine can show its last picture.
  EXPECT_GE(count(msgPaint), 1);
  display.reset();
}

struct DepthCase {
  int bits;
  // A 16-bit pixel with all five red bits set. In the 15-bit format red is 0x7C00; 0xFC00 also
  // sets the unused top bit, which must not affect the colour.
  uint16_t red;
};

TEST_F(MainWindowTest, SixteenAndFifteenBitDesktopsGetTheirPixelFormats) {
  openMainWindow();
  sizeClientArea(qt, 256, 240);
  settle();
  for (DepthCase depth : {DepthCase{16, 0xF800}, DepthCase{15, 0xFC00}}) {
    SCOPED_TRACE(depth.bits);
    // Set before the display and its image are created, as the image takes its pixel format from
    // the desktop depth.
    qt.setDesktopDepth(depth.bits);
    auto display = qt.createDisplay();
    ASSERT_TRUE(display->createImage(256, 240));
    EXPECT_EQ(display->bitsPerPixel(), depth.bits);
    uint8_t* base = nullptr;
    int pitch = 0;
    ASSERT_TRUE(display->lock(base, pitch));
    // Both depths store a pixel in 2 bytes, so 256 pixels take 512 bytes.
    EXPECT_EQ(pitch, 512);
    for (int y = 0; y < 240; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(base + y * pitch);
      for (int x = 0; x < 256; ++x) row[x] = depth.red;
    }
    display->present(Rect{0, 0, 256, 240});
    QImage shown = qt.displayWidget()->grab().toImage();
    // The five red bits have to widen to a full 0xFF; simply shifting 31 up by three would give
    // 0xF8.
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  }
  // Zero removes the forced depth, and the desktop reports 32 bits again.
  qt.setDesktopDepth(0);
  EXPECT_EQ(qt.desktopBits(), 32);
}

// A picture of 256 x 224 in columns: red on even x, blue on odd x, for the fit tests.
std::unique_ptr<Display> showColumns(QtPlatform& qt) {
  // The checks here are EXPECT and not ASSERT, because ASSERT can only be used in functions that
  // return void.
  auto display = qt.createDisplay();
  EXPECT_TRUE(display->connect());
  EXPECT_TRUE(display->setWindowed());
  EXPECT_TRUE(display->createPrimary());
  EXPECT_TRUE(display->createImage(256, 240));
  uint8_t* base = nullptr;
  int pitch = 0;
  EXPECT_TRUE(display->lock(base, pitch));
  for (int y = 0; y < 240; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + y * pitch);
    for (int x = 0; x < 256; ++x) row[x] = x % 2 ? 0x000000FF : 0x00FF0000;
  }
  display->unlock();
  display->present(Rect{0, 8, 256, 232});
  // The caller owns the display. Tests that never call it again still hold it until they end.
  return display;
}

// Fast-forward presents thousands of pictures a second: the window shows at
// most one a refresh of the screen, and the newest one at the next refresh.
TEST_F(MainWindowTest, PicturesFasterThanTheScreenWaitForItsNextRefresh) {
  openMainWindow();
  auto display = showColumns(qt);
  settle();
  // Lets the picture from showColumns() age past a refresh, 40 ms being more than two at 60 Hz, so
  // that it does not hold back the first one below.
  QTest::qWait(40);
  DisplayWidget* widget = qt.displayWidget();
  // A screen that reports a rate below 20, zero included, is taken as 60 Hz; the rate is a divisor
  // further down.
  const double rate = widget->screen()->refreshRate() >= 20 ? widget->screen()->refreshRate() : 60;
  const int before = count(msgPaint);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 3000; ++i)
    display->present(i % 2 ? Rect{0, 0, 256, 240} : Rect{0, 8, 256, 232});
  const double seconds = clock.nsecsElapsed() / 1e9;
  const int during = count(msgPaint) - before;
  // One picture may show at once and then one per refresh: a loop of 0.05 s at 60 Hz allows 1 + 3
  // = 4 paints for its 3000 pictures.
  EXPECT_LE(during, 1 + static_cast<int>(seconds * rate));
  // Three refreshes long, 50 ms at 60 Hz, with the event loop running so that the waiting picture
  // can be shown.
  QTest::qWait(static_cast<int>(3000 / rate));
  EXPECT_GT(count(msgPaint) - before, during) << "the newest picture waits for the next refresh";
  // The last pass has i = 2999, which is odd, so the newest picture is the full one of 240 lines.
  EXPECT_EQ(widget->source(), QRect(0, 0, 256, 240));
  // A picture a refresh apart, as the paced frames come, shows at once.
  const int paced = count(msgPaint);
  display->present(Rect{0, 8, 256, 232});
  // Checked with no settle() in between: the paint has to happen within present().
  EXPECT_EQ(count(msgPaint), paced + 1);
}

// Every picture pixel of `shown` inside `picture` is a square of `scale`
// screen pixels; everything outside is black.
void expectSquarePixels(const QImage& shown, const QRect& picture, int scale) {
  // Every seventh row is enough, as the columns look the same all the way down; across a row every
  // pixel is checked.
  for (int y = 0; y < shown.height(); y += 7)
    for (int x = 0; x < shown.width(); ++x) {
      const uint32_t colour = shown.pixel(x, y) & 0xFFFFFF;
      if (!picture.contains(x, y)) {
        ASSERT_EQ(colour, 0u) << x << "," << y;
        continue;
      }
      // Counts from the picture's left edge, not the window's. With left 16 and scale 3, x 16 to
      // 18 is column 0 (red) and 19 to 21 is column 1 (blue).
      const bool odd = ((x - picture.left()) / scale) % 2;
      ASSERT_EQ(colour, odd ? 0x0000FFu : 0xFF0000u) << x << "," << y;
    }
}

TEST_F(MainWindowTest, ResizedWindowKeepsSquarePixelsCentredOnBlack) {
  openMainWindow();
  auto display = showColumns(qt);
  // The scale is the largest whole number that fits both ways, and what is left over is split
  // evenly. For 900 x 448, 900 / 256 gives 3 but 448 / 224 gives 2, so the scale is 2 and the left
  // bar is (900 - 512) / 2 = 194 wide.
  const struct {
    int width, height, scale;
    QRect picture;
  } cases[] = {
      {512, 448, 2, QRect(0, 0, 512, 448)},     // x2 exactly
      {900, 448, 2, QRect(194, 0, 512, 448)},   // wider: bars left and right
      {600, 700, 2, QRect(44, 126, 512, 448)},  // taller: bars above and below
      {800, 700, 3, QRect(16, 14, 768, 672)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    sizeClientArea(qt, c.width, c.height);
    settle();
    display->present(Rect{0, 8, 256, 232});
    EXPECT_EQ(qt.displayWidget()->pictureArea(), c.picture);
    const QImage shown = qt.displayWidget()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(c.width, c.height));
    expectSquarePixels(shown, c.picture, c.scale);
  }
}

TEST_F(MainWindowTest, FullScreenFillsTheScreenAndGivesTheWindowBack) {
  openMainWindow();
  sizeClientArea(qt, 512, 448);
  settle();
  auto display = showColumns(qt);
  qt.setFullScreen(true);
  settle();
  EXPECT_TRUE(qt.fullScreen());
  EXPECT_FALSE(window->menuBar()->isVisible());
  // A size asked for while full screen waits for the window to come back.
  sizeClientArea(qt, 768, 672);
  settle();
  EXPECT_TRUE(qt.fullScreen());
  qt.setFullScreen(false);
  settle();
  EXPECT_FALSE(qt.fullScreen());
  EXPECT_TRUE(window->menuBar()->isVisible());
  // The later size wins over the 512 x 448 the window had before. sizeClientArea() worked it out
  // from the outer and client sizes during full screen, so their difference must still be that of
  // the window's frame.
  EXPECT_EQ(qt.clientRect(), (Rect{0, 0, 768, 672}));
}

TEST_F(MainWindowTest, NoticeIsDrawnOverThePictureAndGoesAway) {
  openMainWindow();
  sizeClientArea(qt, 512, 448);
  settle();
  auto display = showColumns(qt);
  const QImage before = qt.displayWidget()->grab().toImage();
  qt.showNotice("State 3 saved");
  EXPECT_EQ(qt.displayWidget()->notice(), QStringLiteral("State 3 saved"));
  const QImage during = qt.displayWidget()->grab().toImage();
  EXPECT_NE(during, before);
  // The band stays in the picture's top left corner.
  EXPECT_EQ(during.copy(0, 100, 512, 348), before.copy(0, 100, 512, 348));
  // Polls with the event loop running, so the notice's timer can fire; the extra 3 seconds allow
  // for a slow machine.
  QTRY_VERIFY_WITH_TIMEOUT(qt.displayWidget()->notice().isEmpty(), QtPlatform::noticeMs + 3000);
  EXPECT_EQ(qt.displayWidget()->grab().toImage(), before);
}

// The lowest row in which two grabs of the picture differ, -1 when none does.
int lowestChangedRow(const QImage& a, const QImage& b) {
  // Searches from the bottom up, so the first difference found is the lowest. The smaller of the
  // two sizes bounds the search and keeps pixel() within both images.
  for (int y = std::min(a.height(), b.height()) - 1; y >= 0; --y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return y;
  return -1;
}

TEST_F(MainWindowTest, ALongNoticeTakesMoreLinesRatherThanLosingItsEnd) {
  openMainWindow();
  sizeClientArea(qt, 256, 224);
  settle();
  auto display = showColumns(qt);
  const QImage before = qt.displayWidget()->grab().toImage();
  qt.showNotice("State 3 saved");
  const int shortBottom = lowestChangedRow(qt.displayWidget()->grab().toImage(), before);
  // Shown while the first notice is still up, so it must replace that one. Both are compared with
  // the same bare picture.
  qt.showNotice("Movie A speed run of the whole first world.fm2: frame 1200 of 54000");
  const int longBottom = lowestChangedRow(qt.displayWidget()->grab().toImage(), before);
  // If the short notice drew nothing, its row would be -1 and the comparison below could pass
  // without meaning anything.
  ASSERT_GT(shortBottom, 0);
  EXPECT_GT(longBottom, shortBottom + 8);
}

TEST_F(MainWindowTest, NoticeLinesBreakBetweenWordsKeepingEveryWordWithinTheWidth) {
  QFont font;
  font.setPixelSize(11);
  font.setBold(true);
  const QFontMetrics metrics(font);
  struct Case {
    QString text;
    int width;
  };
  // The width of a picture at scale 1 less the band's margins, and a narrower one.
  const Case cases[] = {
      {"Movie A speed run of the whole first world.fm2: frame 1200 of 54000", 200},
      {"Movie A speed run of the whole first world.fm2: frame 1200 of 54000", 244},
      {"Recording back at frame 69, rerecord 1", 244},
      {"Recording back at frame 1200, rerecord 12", 244},
      {"State 3 saved", 244},
  };
  for (const Case& c : cases) {
    const QStringList lines = noticeLines(c.text, metrics, c.width);
    // Joining the lines with single spaces must give the text back, which shows that no word was
    // lost, split or cut.
    EXPECT_EQ(lines.join(' ').toStdString(), c.text.toStdString()) << c.width;
    // elidedText() returns a text unchanged when it fits the width, so equality means that the
    // line fits.
    for (const QString& line : lines)
      EXPECT_EQ(metrics.elidedText(line, Qt::ElideRight, c.width).toStdString(), line.toStdString())
          << c.width;
  }
  EXPECT_GT(noticeLines(cases[0].text, metrics, 200).size(), 1);
  EXPECT_EQ(noticeLines("State 3 saved", metrics, 244), QStringList{"State 3 saved"});

  // A word wider than the picture alone is cut short.
  const QStringList cut = noticeLines(QString(80, 'W'), metrics, 200);
  // A word with no place to break stays on one line and is not spread over several.
  ASSERT_EQ(cut.size(), 1);
  EXPECT_LE(metrics.horizontalAdvance(cut[0]), 200);
  // 0x2026 is the ellipsis character, and the width checked above includes it.
  EXPECT_TRUE(cut[0].endsWith(QChar(0x2026)));
}

}  // namespace
