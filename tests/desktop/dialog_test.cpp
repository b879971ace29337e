// Tool windows built from templates, driven by control id; message boxes and
// their owners.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/qt/qt_dialog.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

// The ids are unscoped so that they pass as plain ints to the dialog calls. 4242 has to stay out
// of this list, because a later test uses it as the id of no control.
enum Id {
  okButton = 1,
  cancelButton = 2,
  findButton = 1039,
  ramBox = 1034,
  valueEdit = 1041,
  captureBox = 1005,
  countLabel = 1049,
  mirroringLabel = 1010,
  filtersGroup = 1060,
  resultList = 1036,
  modeList = 1003,
  patternView = 1070,
  hiddenEdit = 1046,
};

// Builds the one template that the tests here share. Positions and sizes are in dialog units, not
// pixels. The trailing flags matter to the tests: the single true on hiddenEdit makes it start
// hidden, and the second flag on captureBox centres its text.
DialogTemplate everyKind() {
  DialogTemplate form;
  form.number = 127;
  form.caption = "Memory Search";
  form.width = 250;
  form.height = 200;
  form.controls = {
      {okButton, ControlKind::defaultButton, "OK", 190, 180, 50, 14},
      {cancelButton, ControlKind::button, "Cancel", 130, 180, 50, 14},
      {findButton, ControlKind::button, "Find", 7, 40, 40, 14},
      {ramBox, ControlKind::checkBox, "ram", 7, 7, 40, 10},
      {valueEdit, ControlKind::edit, "", 60, 7, 50, 12},
      {captureBox, ControlKind::readOnlyEdit, "Up Arrow", 120, 7, 40, 13, false, true},
      {countLabel, ControlKind::label, "Matches Found", 7, 60, 100, 8},
      {mirroringLabel, ControlKind::notifyingLabel, "Vertical", 7, 72, 60, 8},
      {filtersGroup, ControlKind::groupBox, "Filters", 120, 30, 120, 60},
      {resultList, ControlKind::listBox, "", 7, 90, 100, 80},
      {modeList, ControlKind::dropDownList, "", 120, 100, 80, 50},
      {patternView, ControlKind::pictureView, "", 120, 130, 64, 32},
      {hiddenEdit, ControlKind::edit, "", 130, 45, 30, 12, true},
  };
  return form;
}

// The dialog procedure is a plain function with no access to the test object, so what it sees goes
// into statics. They outlive a single test, which is why SetUp clears the events and sets
// hideOnClose back to true.
struct Recorded {
  static inline std::vector<DialogEvent> events;
  static inline uint8_t keyDownState = 0;  // the key state seen while a key-down is handled
  static inline bool hideOnClose = true;
};

// Stores a copy of the event first, so events caused by the reaction below, such as the one for
// hiding, come after it in the list.
void recordingProc(Dialog& dialog, const DialogEvent& event) {
  Recorded::events.push_back(event);
  if (event.kind == DialogEventKind::keyDown) {
    // The keys are read here and not in the test body, because the point is what a procedure sees
    // during the key-down itself. Masking with 255 keeps the index inside the 256 entries; scan
    // code 17 reads state[17].
    uint8_t state[256];
    QtPlatform::instance()->readKeys(state);
    Recorded::keyDownState = state[event.key & 255];
  }
  // Closing is only a request to the procedure: the window stays open unless this line hides it.
  // Tests clear hideOnClose to see the request alone.
  if (event.kind == DialogEventKind::close && Recorded::hideOnClose) dialog.hide();
}

// Gives each test a freshly built, still hidden dialog, reached in two ways: through the Dialog
// interface that the program uses, and through the Qt widgets behind it, so that a test can
// compare the two.
class DialogTest : public DesktopTest {
 protected:
  // The events are cleared before the dialog is created, not after, so the created event is the
  // first one a test finds. A failed assertion here keeps the test body from running with a null
  // built.
  void SetUp() override {
    DesktopTest::SetUp();
    Recorded::events.clear();
    Recorded::hideOnClose = true;
    dialog = qt.createDialog(everyKind(), recordingProc);
    built = qt.dialogOf(dialog->handle());
    ASSERT_NE(built, nullptr);
  }
  // The null check serves the test that destroys the dialog itself and then sets the pointer to
  // null. The dialog goes before the base class tears down the rest.
  void TearDown() override {
    if (dialog) qt.destroyDialog(dialog);
    DesktopTest::TearDown();
  }
  // Shows the dialog, lets the messages that showing causes arrive, and only then empties the
  // list. Events found afterwards come from the test's own actions. A test that needs the created
  // or shown event must call show() itself.
  void showDialog() {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(built->window()));
    settle();
    Recorded::events.clear();
  }
  std::vector<DialogEventKind> kinds() const {
    std::vector<DialogEventKind> all;
    for (const DialogEvent& event : Recorded::events) all.push_back(event.kind);
    return all;
  }
  // Searches from the newest event backwards and returns null when there is none of that kind. The
  // pointer leads into the events vector, so it must not be used after another event is recorded
  // or the list is cleared.
  const DialogEvent* last(DialogEventKind kind) const {
    for (auto it = Recorded::events.rbegin(); it != Recorded::events.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }
  // The cast gives null both for an unknown id and for a widget of another class, so a non-null
  // result proves the id and the widget type at once.
  template <typename W>
  W* widget(int id) const {
    return qobject_cast<W*>(built->controlWidget(id));
  }

  Dialog* dialog = nullptr;
  QtDialog* built = nullptr;
};

// Creation alone must record exactly one event and show nothing. The right and bottom edges
// expected for the Find button add a scaled position and a scaled size; scaling 7 + 40 in one go
// could round to another pixel.
TEST_F(DialogTest, TemplateBecomesHiddenOwnerlessWindowOfRealControls) {
  ASSERT_EQ(Recorded::events.size(), 1u);
  EXPECT_EQ(Recorded::events[0].kind, DialogEventKind::created);
  QDialog* window = built->window();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(dialog->caption(), "Memory Search");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Memory Search"));
  EXPECT_EQ(dialog->number(), 127);
  EXPECT_EQ(window->size(), QSize(built->unitsToPixelsX(250), built->unitsToPixelsY(200)));

  ASSERT_NE(widget<QPushButton>(okButton), nullptr);
  EXPECT_TRUE(widget<QPushButton>(okButton)->isDefault());
  EXPECT_FALSE(widget<QPushButton>(cancelButton)->isDefault());
  EXPECT_EQ(widget<QPushButton>(findButton)->text(), QStringLiteral("Find"));
  ASSERT_NE(widget<QCheckBox>(ramBox), nullptr);
  ASSERT_NE(widget<QLineEdit>(valueEdit), nullptr);
  EXPECT_FALSE(widget<QLineEdit>(valueEdit)->isReadOnly());
  ASSERT_NE(widget<QLineEdit>(captureBox), nullptr);
  EXPECT_TRUE(widget<QLineEdit>(captureBox)->isReadOnly());
  EXPECT_TRUE(widget<QLineEdit>(captureBox)->alignment() & Qt::AlignHCenter);
  ASSERT_NE(widget<QLabel>(countLabel), nullptr);
  ASSERT_NE(widget<QLabel>(mirroringLabel), nullptr);
  ASSERT_NE(widget<QGroupBox>(filtersGroup), nullptr);
  EXPECT_EQ(widget<QGroupBox>(filtersGroup)->title(), QStringLiteral("Filters"));
  ASSERT_NE(widget<QListWidget>(resultList), nullptr);
  ASSERT_NE(widget<QComboBox>(modeList), nullptr);
  ASSERT_NE(built->controlWidget(patternView), nullptr);

  // Dialog units scaled from the font.
  EXPECT_EQ(dialog->controlRect(findButton),
            (Rect{built->unitsToPixelsX(7), built->unitsToPixelsY(40),
                  built->unitsToPixelsX(7) + built->unitsToPixelsX(40),
                  built->unitsToPixelsY(40) + built->unitsToPixelsY(14)}));
  // In the usual dialog unit scheme 4 units across are an average character's width and 8 units
  // down its height. The exact pixels depend on the font, so only lower bounds are checked.
  EXPECT_GT(built->unitsToPixelsX(4), 2);
  EXPECT_GT(built->unitsToPixelsY(8), 6);
  EXPECT_TRUE(dialog->controlVisible(valueEdit));
  EXPECT_FALSE(dialog->controlVisible(hiddenEdit));
}

// The window is never shown in this test, so the values have to be set and read back on a hidden
// dialog as well.
TEST_F(DialogTest, ControlsReadBackWhatWasSet) {
  dialog->setText(valueEdit, "12");
  EXPECT_EQ(dialog->text(valueEdit), "12");
  EXPECT_EQ(widget<QLineEdit>(valueEdit)->text(), QStringLiteral("12"));
  dialog->setText(countLabel, "Matches Found 42");
  EXPECT_EQ(dialog->text(countLabel), "Matches Found 42");
  EXPECT_EQ(widget<QLabel>(countLabel)->text(), QStringLiteral("Matches Found 42"));
  dialog->setText(mirroringLabel, "NT 0\t3x4");  // tabs stay in the text, shown as stops
  EXPECT_EQ(dialog->text(mirroringLabel), "NT 0\t3x4");
  // The tab follows the four characters of "NT 0" and is shown as four spaces, which puts "3x4" at
  // column 8. Reading the control through the dialog still gives the tab.
  EXPECT_EQ(widget<QLabel>(mirroringLabel)->text(), QStringLiteral("NT 0    3x4"));
  dialog->setText(findButton, "Sieve");
  EXPECT_EQ(widget<QPushButton>(findButton)->text(), QStringLiteral("Sieve"));
  EXPECT_EQ(dialog->text(captureBox), "Up Arrow");

  EXPECT_FALSE(dialog->checked(ramBox));
  dialog->setChecked(ramBox, true);
  EXPECT_TRUE(dialog->checked(ramBox));
  EXPECT_TRUE(widget<QCheckBox>(ramBox)->isChecked());

  for (const char* line : {"0010\t 05", "0200\t 05", "07FF\t 05"})
    dialog->listAdd(resultList, line);
  EXPECT_EQ(dialog->listCount(resultList), 3);
  // -1 means that no row is selected, and filling the list leaves it that way.
  EXPECT_EQ(dialog->listSelection(resultList), -1);
  EXPECT_EQ(dialog->listItemText(resultList, 1), "0200\t 05");
  // Three rows have the indexes 0 to 2, so 3 is one past the end and must give an empty string.
  EXPECT_EQ(dialog->listItemText(resultList, 3), "");
  dialog->listSelect(resultList, 2);
  EXPECT_EQ(dialog->listSelection(resultList), 2);
  // -1 works in the other direction too: selecting it removes the selection.
  dialog->listSelect(resultList, -1);
  EXPECT_EQ(dialog->listSelection(resultList), -1);
  dialog->listReset(resultList);
  EXPECT_EQ(dialog->listCount(resultList), 0);

  for (const char* mode : {"Mode 1", "Mode 2", "Mode 3", "Mode 4"}) dialog->listAdd(modeList, mode);
  EXPECT_EQ(dialog->listCount(modeList), 4);
  EXPECT_EQ(dialog->listSelection(modeList), -1);  // adding selects nothing
  dialog->listSelect(modeList, 2);
  EXPECT_EQ(dialog->listSelection(modeList), 2);
  EXPECT_EQ(dialog->text(modeList), "Mode 3");
  EXPECT_EQ(dialog->listItemText(modeList, 0), "Mode 1");
  // Programmatic changes send no notifications.
  for (const DialogEvent& event : Recorded::events) EXPECT_NE(event.kind, DialogEventKind::command);

  dialog->showControl(hiddenEdit, true);
  // The dialog itself is still hidden here, so the answer is about the control's own setting and
  // not about whether it can be seen on the screen.
  EXPECT_TRUE(dialog->controlVisible(hiddenEdit));
  dialog->showControl(valueEdit, false);
  EXPECT_FALSE(dialog->controlVisible(valueEdit));
  dialog->moveControl(findButton, Rect{10, 20, 70, 45});
  EXPECT_EQ(dialog->controlRect(findButton), (Rect{10, 20, 70, 45}));
  dialog->setCaption("Searching");
  EXPECT_EQ(dialog->caption(), "Searching");

  // Unknown ids are harmless.
  dialog->setText(4242, "x");
  // Reading an id that has no control gives the same answers as an empty control: no text and no
  // selection.
  EXPECT_EQ(dialog->text(4242), "");
  EXPECT_EQ(dialog->listSelection(4242), -1);
}

// Calls show() directly instead of showDialog(), which would clear the events whose order is
// checked below.
TEST_F(DialogTest, ShowHideAndFocusByControlId) {
  dialog->show();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(built->window()));
  dialog->focusControl(valueEdit);
  EXPECT_EQ(dialog->focusedControl(), valueEdit);
  dialog->focusControl(captureBox);
  EXPECT_EQ(dialog->focusedControl(), captureBox);
  dialog->hide();
  EXPECT_FALSE(dialog->isVisible());
  std::vector<DialogEventKind> seen = kinds();
  ASSERT_GE(seen.size(), 3u);
  // Entry 0 is the created event from SetUp, so shown must come right after it, ahead of anything
  // the focus changes record. The size check above keeps this index valid.
  EXPECT_EQ(seen[1], DialogEventKind::shown);
  EXPECT_EQ(seen.back(), DialogEventKind::hidden);
  // Showing a shown window does nothing more.
  dialog->show();
  // Counted after the window has been shown again, so the events of that first show are included
  // and only the second call is measured.
  size_t before = Recorded::events.size();
  dialog->show();
  EXPECT_EQ(Recorded::events.size(), before);
}

// Drives the widgets with simulated mouse and keyboard input, because changes made through the
// dialog's own calls send no commands.
TEST_F(DialogTest, UserActionsArriveAsCommandsWithTheirNotification) {
  showDialog();
  QTest::mouseClick(widget<QPushButton>(findButton), Qt::LeftButton);
  ASSERT_NE(last(DialogEventKind::command), nullptr);
  EXPECT_EQ(last(DialogEventKind::command)->control, findButton);
  EXPECT_EQ(last(DialogEventKind::command)->notification, Notification::click);

  QTest::mouseClick(widget<QCheckBox>(ramBox), Qt::LeftButton);
  EXPECT_TRUE(dialog->checked(ramBox));
  EXPECT_EQ(last(DialogEventKind::command)->control, ramBox);

  for (const char* line : {"0010\t 05", "0200\t 05"}) dialog->listAdd(resultList, line);
  QListWidget* list = widget<QListWidget>(resultList);
  // visualItemRect is in the coordinates of the list's viewport, so the clicks below go to the
  // viewport and not to the list widget around it.
  QRect second = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_EQ(dialog->listSelection(resultList), 1);
  EXPECT_EQ(last(DialogEventKind::command)->control, resultList);
  EXPECT_EQ(last(DialogEventKind::command)->notification, Notification::selectionChange);
  // Only the last command is looked at, since a double click contains ordinary clicks that may be
  // reported before it.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_EQ(last(DialogEventKind::command)->notification, Notification::doubleClick);

  for (const char* mode : {"Mode 1", "Mode 2"}) dialog->listAdd(modeList, mode);
  // Starts from a known row, so that the Down key moves the selection from 0 to 1. Clearing the
  // events then makes sure that the command found below comes from that key.
  dialog->listSelect(modeList, 0);
  Recorded::events.clear();
  QTest::keyClick(widget<QComboBox>(modeList), Qt::Key_Down);
  EXPECT_EQ(dialog->listSelection(modeList), 1);
  ASSERT_NE(last(DialogEventKind::command), nullptr);
  EXPECT_EQ(last(DialogEventKind::command)->control, modeList);
  EXPECT_EQ(last(DialogEventKind::command)->notification, Notification::selectionChange);

  Recorded::events.clear();
  // This label is of the notifying kind, so a click on it is a command with its id. The next test
  // clicks a control that sends no command.
  QTest::mouseClick(widget<QLabel>(mirroringLabel), Qt::LeftButton);
  ASSERT_NE(last(DialogEventKind::command), nullptr);
  EXPECT_EQ(last(DialogEventKind::command)->control, mirroringLabel);
  EXPECT_EQ(last(DialogEventKind::command)->notification, Notification::click);
}

TEST_F(DialogTest, MouseOverStaticsReachesTheDialogInClientCoordinates) {
  showDialog();
  QDialog* window = built->window();
  const Rect label = dialog->controlRect(countLabel);
  // The offsets tell the two coordinate systems apart: a position relative to the label would
  // arrive as 3, 2, while the dialog must get the label's left edge plus 3 and its top plus 2.
  const QPoint inside(label.left + 3, label.top + 2);
  QTest::mouseMove(window, inside);
  settle();
  ASSERT_NE(last(DialogEventKind::mouseMove), nullptr);
  EXPECT_EQ(last(DialogEventKind::mouseMove)->x, inside.x());
  EXPECT_EQ(last(DialogEventKind::mouseMove)->y, inside.y());
  // A click on a plain static text is the dialog's own left button press.
  const Rect view = dialog->controlRect(patternView);
  const QPoint onView(view.left + 5, view.top + 6);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onView);
  ASSERT_NE(last(DialogEventKind::leftButtonDown), nullptr);
  EXPECT_EQ(last(DialogEventKind::leftButtonDown)->x, onView.x());
  EXPECT_EQ(last(DialogEventKind::leftButtonDown)->y, onView.y());
  // showDialog() emptied the list, so this means that the click on the picture view produced no
  // command at all.
  EXPECT_EQ(last(DialogEventKind::command), nullptr);
}

TEST_F(DialogTest, KeyDownInAControlCarriesItsScanCodeWithTheKeyAlreadyDown) {
  showDialog();
  // Press and release are sent separately, so the checks in between run while the key is still
  // held.
  QTest::keyPress(widget<QLineEdit>(valueEdit), Qt::Key_W);
  const DialogEvent* down = last(DialogEventKind::keyDown);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->control, valueEdit);
  // The event carries a PC keyboard scan code, not a character or a Qt key: W is 17, and below
  // Enter is 28 and Tab is 15.
  EXPECT_EQ(down->key, 17);
  // 0x80 is the mark of a held key in the table from readKeys. The value was taken inside the
  // procedure, so the table has to be updated before the event is delivered.
  EXPECT_EQ(Recorded::keyDownState, 0x80);
  QTest::keyRelease(widget<QLineEdit>(valueEdit), Qt::Key_W);
  EXPECT_EQ(dialog->text(valueEdit), "w");

  // A read-only box keeps its keys: no text, no default button, no focus move.
  dialog->focusControl(captureBox);
  Recorded::events.clear();
  QTest::keyClick(widget<QLineEdit>(captureBox), Qt::Key_Return);
  QTest::keyClick(widget<QLineEdit>(captureBox), Qt::Key_Tab);
  // Comparing the whole list proves more than two key-downs: a command from the default button or
  // a close event would make it longer.
  EXPECT_EQ(kinds(),
            (std::vector<DialogEventKind>{DialogEventKind::keyDown, DialogEventKind::keyDown}));
  EXPECT_EQ(Recorded::events[0].key, 28);
  EXPECT_EQ(Recorded::events[1].key, 15);
  EXPECT_EQ(Recorded::events[1].control, captureBox);
  EXPECT_EQ(dialog->text(captureBox), "Up Arrow");
  EXPECT_EQ(dialog->focusedControl(), captureBox);
}

TEST_F(DialogTest, CloseBoxAndEscapeOnlyAskTheProcedure) {
  showDialog();
  // With hiding switched off, the window can only vanish if the backend closes it by itself, which
  // is what must not happen.
  Recorded::hideOnClose = false;
  built->window()->close();
  EXPECT_EQ(kinds(), std::vector<DialogEventKind>{DialogEventKind::close});
  EXPECT_TRUE(dialog->isVisible());
  // Escape takes the same path as the close box, so the list now holds two close events and still
  // no hidden event.
  QTest::keyClick(built->window(), Qt::Key_Escape);
  EXPECT_EQ(kinds(),
            (std::vector<DialogEventKind>{DialogEventKind::close, DialogEventKind::close}));
  EXPECT_TRUE(dialog->isVisible());
  Recorded::hideOnClose = true;
  built->window()->close();
  EXPECT_FALSE(dialog->isVisible());
  // The procedure hides the window while it handles close, so hidden is recorded after close.
  EXPECT_EQ(Recorded::events.back().kind, DialogEventKind::hidden);
}

// Enter in an editable box presses the button that the template made the default one, unlike Enter
// in the read-only box, which stays a plain key-down.
TEST_F(DialogTest, EnterPressesTheDefaultButton) {
  showDialog();
  dialog->focusControl(valueEdit);
  QTest::keyClick(widget<QLineEdit>(valueEdit), Qt::Key_Return);
  ASSERT_NE(last(DialogEventKind::command), nullptr);
  EXPECT_EQ(last(DialogEventKind::command)->control, okButton);
}

TEST_F(DialogTest, PostedMessagesBecomeSetFocusAndUserEvents) {
  showDialog();
  qt.postMessage(dialog->handle(), WindowMessage{msgSetFocus});
  WindowMessage user{msgUser1};
  user.wParam = 5;
  // A negative value shows that lParam arrives with its sign, while wParam is compared as
  // unsigned.
  user.lParam = -3;
  qt.postMessage(dialog->handle(), user);
  // Posting only queues the messages; the procedure sees them when they are pumped.
  qt.pumpPending();
  ASSERT_NE(last(DialogEventKind::setFocus), nullptr);
  const DialogEvent* userEvent = last(DialogEventKind::user1);
  ASSERT_NE(userEvent, nullptr);
  EXPECT_EQ(userEvent->wParam, 5u);
  EXPECT_EQ(userEvent->lParam, -3);
  EXPECT_TRUE(qt.isWindow(dialog->handle()));
  EXPECT_EQ(qt.widgetOf(dialog->handle()), built->window());
}

TEST_F(DialogTest, DestroyTellsTheProcedureAndForgetsTheHandle) {
  // The handle is copied first, because the dialog cannot be asked for it once it is destroyed.
  const WindowHandle handle = dialog->handle();
  qt.destroyDialog(dialog);
  // Keeps TearDown from destroying the same dialog a second time.
  dialog = nullptr;
  ASSERT_FALSE(Recorded::events.empty());
  EXPECT_EQ(Recorded::events.back().kind, DialogEventKind::destroy);
  EXPECT_EQ(qt.dialogOf(handle), nullptr);
  EXPECT_FALSE(qt.isWindow(handle));
  qt.postMessage(handle, WindowMessage{msgSetFocus});  // harmless now
  settle();
  // Destroy is still the last event, so the message posted to the old handle never reached the
  // procedure.
  EXPECT_EQ(Recorded::events.back().kind, DialogEventKind::destroy);
}

TEST_F(DialogTest, ClientSizeIsSetInPixels) {
  // These are pixels, not dialog units, and they replace the size that came from the template's
  // 250 by 200 units. The size is set before showing and must survive it.
  dialog->setClientSize(527, 517);
  showDialog();
  EXPECT_EQ(built->window()->size(), QSize(527, 517));
  EXPECT_EQ(built->window()->minimumSize(), built->window()->maximumSize()) << "a fixed size";
}

TEST_F(DialogTest, PictureViewShowsItsImageStretched) {
  showDialog();
  PixelImage image = dialog->pictureImage(patternView, 8, 4);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.height, 4);
  // Eight pixels of four bytes each make a row of 32 bytes.
  EXPECT_EQ(image.pitchBytes, 32);
  for (int y = 0; y < 4; ++y) {
    // Rows are found through the pitch and not through the width. Each pixel is 0x00RRGGBB, so the
    // left half becomes red and the right half blue.
    auto* row = reinterpret_cast<uint32_t*>(image.pixels + y * image.pitchBytes);
    for (int x = 0; x < 8; ++x) row[x] = x < 4 ? 0x00FF0000 : 0x000000FF;
  }
  dialog->updatePicture(patternView);
  QImage shown = built->controlWidget(patternView)->grab().toImage();
  const QSize size = built->controlWidget(patternView)->size();
  // Samples near two opposite corners must show the two halves, which they only do if the 8 by 4
  // image fills the larger widget. The mask drops the alpha byte that grabbing adds.
  EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(size.width() - 2, size.height() - 2) & 0xFFFFFF, 0x0000FFu);
  // The same size gives the same memory back.
  EXPECT_EQ(dialog->pictureImage(patternView, 8, 4).pixels, image.pixels);
  // A 16-bit desktop gets 16-bit pictures.
  qt.setDesktopDepth(16);
  PixelImage narrow = dialog->pictureImage(patternView, 8, 4);
  // The same eight pixels now take two bytes each, so the row shrinks from 32 to 16 bytes although
  // the size asked for is unchanged.
  EXPECT_EQ(narrow.pitchBytes, 16);
  // The platform object is shared by the tests of this process, so the depth must not stay at 16
  // for the ones that follow.
  qt.setDesktopDepth(0);
}

// ---------------------------------------------------------------- file dialogs

// Answers the next file dialog with a name typed in under the filter given.
void answerNextFileDialog(const QString& filter, const QString& typed) {
  // The save dialog blocks its caller, so the answer is queued beforehand and runs once the
  // dialog's own event loop turns. The strings are captured by value because the caller's
  // temporaries are gone by then.
  QTimer::singleShot(0, [filter, typed] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* files = qobject_cast<QFileDialog*>(top);
      if (!files || !files->isVisible()) continue;
      // The text must match a filter as the dialog lists it, with the pattern in brackets, such as
      // "FM2 movie (*.fm2)".
      files->selectNameFilter(filter);
      files->selectFile(typed);
      // accept is a protected slot of QFileDialog, so it is called by name through the meta
      // object.
      QMetaObject::invokeMethod(files, "accept");
      return;
    }
  });
}

TEST_F(DialogTest, ANameSavedWithoutExtensionTakesTheChosenFiltersOne) {
  openMainWindow();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::vector<FileFilter> filters = {{"Pad script", "*.txt"},
                                           {"FM2 movie", "*.fm2"},
                                           {"Any file", "*"},
                                           {"Cpu log", "*.cpuLog.orv"}};
  struct Case {
    const char* filter;
    const char* typed;
    const char* defaultExtension;
    const char* saved;
  };
  // The chosen filter goes before the default: "run" under *.fm2 becomes run.fm2 although the
  // default is txt. A name with its own extension, run.log, is kept, and the pattern * offers
  // none, so the default is used.
  const Case cases[] = {
      {"Pad script (*.txt)", "run", "txt", "run.txt"},
      {"FM2 movie (*.fm2)", "run", "txt", "run.fm2"},
      {"FM2 movie (*.fm2)", "run.log", "txt", "run.log"},
      {"Any file (*)", "run", "txt", "run.txt"},
      // The default may come with its dot; a pattern of two extensions leaves it to the default.
      {"Any file (*)", "run", ".txt", "run.txt"},
      {"Cpu log (*.cpuLog.orv)", "run", ".cpuLog.orv", "run.cpuLog.orv"},
  };
  for (const Case& c : cases) {
    // Has to come before askSavePath, which does not return until the dialog is answered.
    answerNextFileDialog(c.filter, folder.filePath(c.typed));
    std::string path;
    ASSERT_TRUE(qt.askSavePath(qt.mainWindow(), path, filters, c.defaultExtension)) << c.filter;
    EXPECT_EQ(path, folder.filePath(c.saved).toStdString()) << c.filter;
  }
}

// ---------------------------------------------------------------- message boxes

struct SeenBox {
  QWidget* parent = nullptr;
  QString title, text;
  bool found = false;
};

// Answers the next box with a key, after noting who owns it.
void answerNextBox(SeenBox& seen, Qt::Key key) {
  // seen is captured by reference, so it must live until the box has been answered. The callers
  // keep it as a local variable across the blocking messageBox call.
  QTimer::singleShot(0, [&seen, key] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (!box || !box->isVisible()) continue;
      seen.found = true;
      seen.parent = box->parentWidget();
      seen.title = box->windowTitle();
      seen.text = box->text();
      // The key closes the box, so everything worth keeping has been copied before it is sent.
      QTest::keyClick(box, key);
      return;
    }
  });
}

TEST_F(DialogTest, MessageBoxesBelongToTheWindowThatOwnsThem) {
  openMainWindow();
  struct OwnerCase {
    const char* name;
    WindowHandle owner;
    QWidget* parent;
  };
  // Owner 0 stands for no owner and must give a box without a parent.
  const OwnerCase owners[] = {
      {"main window", qt.mainWindow(), window},
      {"tool window", dialog->handle(), built->window()},
      {"nobody", 0, nullptr},
  };
  for (const OwnerCase& owner : owners) {
    SCOPED_TRACE(owner.name);
    SeenBox seen;
    answerNextBox(seen, Qt::Key_Return);
    EXPECT_EQ(qt.messageBox(owner.owner, "Could not dump", "Orvandine", BoxKind::ok),
              BoxResult::ok);
    // Checked before the parent, because an untouched SeenBox also has a null parent and would
    // pass the "nobody" case without any box having been seen.
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.parent, owner.parent);
    EXPECT_EQ(seen.title, QStringLiteral("Orvandine"));
    EXPECT_EQ(seen.text, QStringLiteral("Could not dump"));
  }
}

TEST_F(DialogTest, EnterSaysYesAndEscapeSaysNo) {
  openMainWindow();
  SeenBox seen;
  answerNextBox(seen, Qt::Key_Return);
  EXPECT_EQ(qt.messageBox(qt.mainWindow(), "<b>Fix the header?</b>", "Orvandine", BoxKind::yesNo),
            BoxResult::yes);
  // The tags are still in the text, so the message reached the box unaltered.
  EXPECT_EQ(seen.text, QStringLiteral("<b>Fix the header?</b>"));
  // A yes/no box has no Cancel button, yet Escape must still close it, and it counts as no.
  answerNextBox(seen, Qt::Key_Escape);
  EXPECT_EQ(qt.messageBox(qt.mainWindow(), "Fix the header?", "Orvandine", BoxKind::yesNo),
            BoxResult::no);
}

TEST_F(DialogTest, AQuitMessageEndsAnOpenBoxAndTheBoxesAfterIt) {
  openMainWindow();
  // Fires inside the first box's own loop. No key is queued for either of the next two boxes, so
  // only the quit can end them, with no for a yes/no box and ok for a plain one.
  QTimer::singleShot(0, [this] { qt.postQuit(0); });
  EXPECT_EQ(qt.messageBox(qt.mainWindow(), "Save?", "Orvandine", BoxKind::yesNo), BoxResult::no);
  EXPECT_EQ(qt.messageBox(qt.mainWindow(), "closing", "Orvandine", BoxKind::ok), BoxResult::ok);
  // The quit stayed pending through both boxes. The message loop takes it here and returns the
  // exit code given to postQuit.
  EXPECT_EQ(qt.runMessageLoop(), 0);
  // The quit is taken: boxes wait for the user again.
  SeenBox seen;
  answerNextBox(seen, Qt::Key_Return);
  EXPECT_EQ(qt.messageBox(qt.mainWindow(), "Again", "Orvandine", BoxKind::ok), BoxResult::ok);
  EXPECT_TRUE(seen.found);
}

TEST(FileDialogFilters, PairsBecomeQtFilterStrings) {
  // A name that already contains its pattern is used as it is, without adding the pattern again.
  EXPECT_EQ(fileDialogFilters({{"NES image (*.nes)", "*.nes"}}),
            QStringList{QStringLiteral("NES image (*.nes)")});
  // The same holds for a name that is nothing but the pattern. Other names get the pattern
  // appended in brackets, as the next case shows.
  EXPECT_EQ(fileDialogFilters({{"*.ram.dmp", "*.ram.dmp"}}),
            QStringList{QStringLiteral("*.ram.dmp")});
  EXPECT_EQ(
      fileDialogFilters({{"CPU log", "*.cpuLog.orv"}, {"All files", "*.*"}}),
      (QStringList{QStringLiteral("CPU log (*.cpuLog.orv)"), QStringLiteral("All files (*.*)")}));
  // Several patterns are separated by semicolons in the pair but by spaces in Qt's filter strings.
  EXPECT_EQ(fileDialogFilters({{"Images", "*.nes;*.fds"}}),
            QStringList{QStringLiteral("Images (*.nes *.fds)")});
  // Without any pairs the result is not empty but a single filter that matches every name.
  EXPECT_EQ(fileDialogFilters({}), QStringList{QStringLiteral("*")});
}

}  // namespace
