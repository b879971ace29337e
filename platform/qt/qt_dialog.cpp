/*
 * Builds a tool window from a dialog template out of Qt widgets and turns what happens in it into
 * DialogEvents for one procedure. Input takes three ways: widget signals become commands, an event
 * filter reports keys pressed in controls, and the window's own handlers report closing,
 * activation, mouse and remaining keys. All of them end in deliver(), which decides whether the
 * procedure still hears them. The other way round, the procedure reads and changes controls by id,
 * and those changes are kept from coming back as commands. The window can outlive its QtDialog for
 * a moment, so the destructor cuts the ties between them first.
 */
#include "platform/qt/qt_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/qt/qt_display.h"
#include "platform/qt/qt_platform.h"

namespace {

// The length is passed along, so a zero byte inside the text does not cut it short.
QString toQt(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

// Static texts show tabs as the desktop draws them: stops every eight characters.
QString expandTabs(const std::string& text) {
  QString shown;
  int column = 0;
  for (QChar c : toQt(text)) {
    if (c == '\t') {
      // A tab gives at least one space: after "ab" it adds 6 to reach column 8, and at column 8 it
      // adds 8 more.
      do {
        shown += ' ';
        ++column;
      } while (column % 8 != 0);
    } else {
      shown += c;
      column = (c == '\n') ? 0 : column + 1;
    }
  }
  return shown;
}

}  // namespace

// The top-level window of a tool window. Only its procedure hides it: the
// close box, Escape and Qt's own dialog handling only report to it.
class DialogWindow : public QDialog {
 public:
  // The window has no parent, so the QtDialog must delete it. Mouse tracking makes moves arrive
  // without a button held down.
  explicit DialogWindow(QtDialog* owner)
      : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint),
        owner_(owner) {
    setModal(false);
    setMouseTracking(true);
    setSizeGripEnabled(false);
  }
  // After this the handlers find no owner and report nothing; the destructor calls it before it
  // hides the window.
  void forget() { owner_ = nullptr; }
  // QDialog would hide the window in done() and accept(). Both are empty so that the window stays
  // up until the procedure calls hide().
  void done(int) override {}
  void accept() override {}
  void reject() override {
    if (owner_) owner_->deliver(DialogEvent{DialogEventKind::close});
  }

 protected:
  bool event(QEvent* event) override {
    if (owner_ && event->type() == QEvent::WindowActivate)
      owner_->deliver(DialogEvent{DialogEventKind::activated});
    else if (owner_ && event->type() == QEvent::WindowDeactivate)
      owner_->deliver(DialogEvent{DialogEventKind::deactivated});
    // The base class still needs these events for its own activation and painting work, whether or
    // not they were reported.
    return QDialog::event(event);
  }

  void closeEvent(QCloseEvent* event) override {
    // An accepted close event would make Qt hide the window; ignoring it leaves that decision to
    // the procedure.
    event->ignore();
    if (owner_) owner_->deliver(DialogEvent{DialogEventKind::close});
  }

  // Gets the keys that the focused control did not use, and those pressed when no control has the
  // focus. Enter clicks the focused button, or else the visible and enabled default button; with
  // neither it does nothing.
  void keyPressEvent(QKeyEvent* event) override {
    if (!owner_) return;
    QWidget* focus = focusWidget();
    switch (event->key()) {
      case Qt::Key_Escape:
        owner_->deliver(DialogEvent{DialogEventKind::close});
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
          button->click();
          return;
        }
        for (QPushButton* button : findChildren<QPushButton*>()) {
          if (button->isDefault() && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
          }
        }
        return;
      default:
        break;
    }
    // With a control in focus, ControlKeys has already reported this key along with the control's
    // id. Reporting it here as well would deliver it twice.
    if (!focus || focus == this) owner_->dialogKeyDown(*event);
  }

  // Plain labels, group boxes and pictures let the mouse through, so moves and clicks over them
  // arrive here too, in the window's client coordinates. A procedure can compare them with
  // controlRect().
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!owner_) return;
    DialogEvent moved{DialogEventKind::mouseMove};
    moved.x = event->position().toPoint().x();
    moved.y = event->position().toPoint().y();
    owner_->deliver(moved);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (!owner_ || event->button() != Qt::LeftButton) return;
    DialogEvent pressed{DialogEventKind::leftButtonDown};
    pressed.x = event->position().toPoint().x();
    pressed.y = event->position().toPoint().y();
    owner_->deliver(pressed);
  }

 private:
  QtDialog* owner_;
};

namespace {

// A picture view: the image in the desktop format, stretched into the control.
class PictureView : public QWidget {
 public:
  explicit PictureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not clear the background for an opaque widget, so paintEvent() has to fill the whole
    // area in both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Keeps the pointer and does not copy the image, so the image must stay at its address while the
  // view can paint.
  void setImage(const QImage* image) {
    image_ = image;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!image_ || image_->isNull()) {
      painter.fillRect(rect(), palette().window());
      return;
    }
    // Without smoothing, an enlarged picture keeps hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), *image_);
  }

 private:
  const QImage* image_ = nullptr;
};

// A static text with the notify style: a click arrives as a command.
class NotifyingLabel : public QLabel {
 public:
  NotifyingLabel(QtDialog& owner, int id, QWidget* parent)
      : QLabel(parent), owner_(owner), id_(id) {}

 protected:
  // The click is reported on the press, not on the release.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    DialogEvent clicked{DialogEventKind::command};
    clicked.control = id_;
    clicked.notification = Notification::click;
    owner_.deliver(clicked);
  }
  // The first press has already gone out as a click, so a double click arrives as click, then
  // doubleClick. Qt's default handler would call mousePressEvent() again and add a second click.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    DialogEvent clicked{DialogEventKind::command};
    clicked.control = id_;
    clicked.notification = Notification::doubleClick;
    owner_.deliver(clicked);
  }

 private:
  QtDialog& owner_;
  int id_;
};

// Key presses in the controls, reported to the procedure with their scan code.
class ControlKeys : public QObject {
 public:
  // This object is also the context of the widgets' signal connections, so deleting it ends both
  // those and the key filter.
  explicit ControlKeys(QtDialog& owner) : owner_(owner) {}

 protected:
  // Sees a key before the control does. Returning false lets the control handle it as usual;
  // returning true ends it here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    int id = owner_.controlOf(qobject_cast<QWidget*>(watched));
    // Id 0 stands for "no control", so a template's controls need ids other than 0.
    if (id == 0) return false;
    owner_.controlKeyDown(id, *static_cast<QKeyEvent*>(event));
    // A read-only box does nothing with keys; they stay with it (no focus moves, no default
    // button).
    return owner_.controlKind(id) == ControlKind::readOnlyEdit;
  }

 private:
  QtDialog& owner_;
};

void sendCommand(QtDialog& dialog, int id, Notification notification) {
  DialogEvent event{DialogEventKind::command};
  event.control = id;
  event.notification = notification;
  dialog.deliver(event);
}

}  // namespace

QtDialog::QtDialog(QtPlatform& owner, const DialogTemplate& dialogTemplate, DialogProc proc,
                   WindowHandle handle)
    : owner_(owner),
      handle_(handle),
      number_(dialogTemplate.number),
      ownKeys_(dialogTemplate.ownKeys),
      proc_(proc) {
  window_ = new DialogWindow(this);
  window_->setWindowTitle(toQt(dialogTemplate.caption));

  // Dialog base units of the window's font, as the desktop computes them.
  QFontMetrics metrics(window_->font());
  int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average letter width, rounded: 52 letters of 364 pixels give 364 / 26 = 14, and (14 + 1) /
  // 2 = 7. The lower limit of 1 keeps sizes from collapsing to nothing.
  unitX_ = std::max(1, (letters / 26 + 1) / 2);
  unitY_ = std::max(1, metrics.height());
  window_->setFixedSize(unitsToPixelsX(dialogTemplate.width),
                        unitsToPixelsY(dialogTemplate.height));

  // Has to exist before the loop, because build() connects signals with it as context and each
  // widget gets it as event filter.
  context_ = new ControlKeys(*this);
  // Group boxes first, so that they stay behind the controls they frame.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ControlTemplate& source : dialogTemplate.controls) {
      if ((source.kind == ControlKind::groupBox) != (pass == 0)) continue;
      // Controls are found by id, so ids must differ within a template; a repeated one would take
      // over the earlier entry.
      Control& control = controls_[source.id];
      control.source = source;
      control.text = source.text;
      control.widget = build(control);
      control.widget->setGeometry(unitsToPixelsX(source.x), unitsToPixelsY(source.y),
                                  unitsToPixelsX(source.width), unitsToPixelsY(source.height));
      // The template height of a drop-down can include its opened list, while the widget is just
      // the closed box. With unitY_ 16, a height of 60 units is 120 pixels and 12 units are 24; if
      // Qt suggests 26, the box becomes 26 high.
      if (source.kind == ControlKind::dropDownList)
        control.widget->resize(
            control.widget->width(),
            std::min(control.widget->height(),
                     std::max(control.widget->sizeHint().height(), unitsToPixelsY(12))));
      control.widget->installEventFilter(context_);
      // Set explicitly for each control; a visible one appears when the window itself is shown.
      control.widget->setVisible(!source.hidden);
    }
  }
}

QtDialog::~QtDialog() {
  // Without the context the widgets' signals and keys no longer reach this object.
  delete context_;
  if (window_) {
    // Comes before hide(), since hiding an active window deactivates it and that would be reported
    // to an object being destroyed. deleteLater() leaves the window and its widgets in place until
    // the event loop runs, as one of their handlers may still be on the call stack.
    window_->forget();
    window_->hide();
    window_->deleteLater();
  }
}

// A horizontal unit is a quarter of unitX_, rounded to the nearest pixel: 50 units at unitX_ 7
// give (350 + 2) / 4 = 88.
int QtDialog::unitsToPixelsX(int units) const { return (units * unitX_ + 2) / 4; }
// A vertical unit is an eighth of unitY_: 14 units at unitY_ 16 give (224 + 4) / 8 = 28.
int QtDialog::unitsToPixelsY(int units) const { return (units * unitY_ + 4) / 8; }

// Creates the widget and connects what the procedure should hear about. The window is the parent
// of each widget, group boxes included, so the controls inside a frame are its siblings and their
// positions count from the window. The caller sets geometry, filter and visibility.
QWidget* QtDialog::build(Control& control) {
  const ControlTemplate& source = control.source;
  const int id = source.id;
  QWidget* parent = window_;
  const Qt::Alignment horizontal = source.centred ? Qt::AlignHCenter : Qt::AlignLeft;
  switch (source.kind) {
    case ControlKind::button:
    case ControlKind::defaultButton: {
      auto* button = new QPushButton(toQt(source.text), parent);
      // QDialog would otherwise let a focused button become the default one, and the default given
      // by the template would shift with the focus.
      button->setAutoDefault(false);
      button->setDefault(source.kind == ControlKind::defaultButton);
      QObject::connect(button, &QPushButton::clicked, context_,
                       [this, id] { sendCommand(*this, id, Notification::click); });
      return button;
    }
    case ControlKind::checkBox: {
      auto* box = new QCheckBox(toQt(source.text), parent);
      // clicked comes from the user's action and not from setChecked(), so the procedure can set
      // the box without getting a command back.
      QObject::connect(box, &QCheckBox::clicked, context_,
                       [this, id] { sendCommand(*this, id, Notification::click); });
      return box;
    }
    case ControlKind::edit:
    case ControlKind::readOnlyEdit: {
      auto* edit = new QLineEdit(toQt(source.text), parent);
      edit->setReadOnly(source.kind == ControlKind::readOnlyEdit);
      edit->setAlignment(horizontal | Qt::AlignVCenter);
      if (source.notifiesTextChanges)
        QObject::connect(edit, &QLineEdit::textEdited, context_,
                         [this, id] { sendCommand(*this, id, Notification::textChange); });
      return edit;
    }
    case ControlKind::label: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setText(expandTabs(source.text));
      label->setAlignment(horizontal | Qt::AlignTop);
      label->setWordWrap(true);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      return label;
    }
    case ControlKind::notifyingLabel: {
      auto* label = new NotifyingLabel(*this, id, parent);
      label->setTextFormat(Qt::PlainText);
      label->setText(expandTabs(source.text));
      label->setAlignment(horizontal | Qt::AlignTop);
      label->setWordWrap(true);
      return label;
    }
    case ControlKind::groupBox: {
      auto* group = new QGroupBox(toQt(source.text), parent);
      // The frame lies behind its controls and takes no clicks of its own; they go on to the
      // window.
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      return group;
    }
    case ControlKind::listBox:
    case ControlKind::monospaceList: {
      auto* list = new QListWidget(parent);
      if (source.kind == ControlKind::monospaceList) {
        list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        list->setUniformItemSizes(true);
      }
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      // This signal also fires when code changes the row, which is why the list methods below
      // block signals while they work.
      QObject::connect(list, &QListWidget::currentRowChanged, context_,
                       [this, id] { sendCommand(*this, id, Notification::selectionChange); });
      QObject::connect(list, &QListWidget::itemDoubleClicked, context_,
                       [this, id] { sendCommand(*this, id, Notification::doubleClick); });
      return list;
    }
    case ControlKind::dropDownList: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      QObject::connect(combo, &QComboBox::currentIndexChanged, context_,
                       [this, id] { sendCommand(*this, id, Notification::selectionChange); });
      return combo;
    }
    case ControlKind::pictureView:
      return new PictureView(parent);
  }
  // Reached just for a kind outside the cases above; an empty widget means callers need not expect
  // null.
  return new QWidget(parent);
}

QtDialog::Control* QtDialog::find(int id) {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : &found->second;
}

const QtDialog::Control* QtDialog::find(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : &found->second;
}

QDialog* QtDialog::window() const { return window_; }

QWidget* QtDialog::controlWidget(int id) const {
  const Control* control = find(id);
  return control ? control->widget : nullptr;
}

// Climbs from the given widget towards the window, so an inner part of a control, such as a list's
// viewport, yields the control's id. Returns 0 for null, the window itself or a foreign widget.
int QtDialog::controlOf(const QWidget* widget) const {
  for (; widget && widget != window_; widget = widget->parentWidget())
    for (const auto& [id, control] : controls_)
      if (control.widget == widget) return id;
  return 0;
}

// An unknown id counts as a label, so the key filter does not hold back its keys.
ControlKind QtDialog::controlKind(int id) const {
  const Control* control = find(id);
  return control ? control->source.kind : ControlKind::label;
}

void QtDialog::deliver(const DialogEvent& event) {
  // Once the dialog is marked destroyed, late events from Qt are dropped and just the destroy
  // event still gets through.
  if (destroyed_ && event.kind != DialogEventKind::destroy) return;
  if (proc_) proc_(*this, event);
}

void QtDialog::controlKeyDown(int id, const QKeyEvent& event) {
  DialogEvent down{DialogEventKind::keyDown};
  down.control = id;
  down.key = owner_.scanCodeOf(event);
  deliver(down);
}

// Leaves the event's control unset, which tells the procedure that the key belongs to the dialog
// as a whole.
void QtDialog::dialogKeyDown(const QKeyEvent& event) {
  DialogEvent down{DialogEventKind::keyDown};
  down.key = owner_.scanCodeOf(event);
  deliver(down);
}

// Does nothing for a window already visible, so `shown` marks a real change. It is delivered last,
// when the procedure can already set the focus or read positions.
void QtDialog::show() {
  if (!window_ || window_->isVisible()) return;
  window_->show();
  bringToFront(window_);
  deliver(DialogEvent{DialogEventKind::shown});
}

void QtDialog::hide() {
  if (!window_ || !window_->isVisible()) return;
  // Hidden first and reported afterwards, so isVisible() is already false when the procedure gets
  // the event.
  window_->hide();
  deliver(DialogEvent{DialogEventKind::hidden});
}

bool QtDialog::isVisible() const { return window_ && window_->isVisible(); }

void QtDialog::setCaption(const std::string& text) {
  if (window_) window_->setWindowTitle(toQt(text));
}

std::string QtDialog::caption() const { return window_ ? fromQt(window_->windowTitle()) : ""; }

// Edits and drop-downs are asked directly, because the user changes them. Other controls return
// the stored text, since a label's widget holds it with tabs already expanded. A list box has no
// text of its own; listItemText() reads its rows.
std::string QtDialog::text(int id) const {
  const Control* control = find(id);
  if (!control) return std::string();
  if (auto* edit = qobject_cast<QLineEdit*>(control->widget)) return fromQt(edit->text());
  if (auto* combo = qobject_cast<QComboBox*>(control->widget))
    return combo->currentIndex() < 0 ? std::string()
                                     : fromQt(combo->itemData(combo->currentIndex()).toString());
  if (qobject_cast<QListWidget*>(control->widget)) return std::string();
  return control->text;
}

void QtDialog::setText(int id, const std::string& text) {
  Control* control = find(id);
  if (!control) return;
  // Stored for each kind of control, so text() can return the original, tabs included.
  control->text = text;
  QWidget* widget = control->widget;
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    edit->setText(toQt(text));
  else if (auto* label = qobject_cast<QLabel*>(widget))
    label->setText(expandTabs(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    button->setText(toQt(text));
  else if (auto* group = qobject_cast<QGroupBox*>(widget))
    group->setTitle(toQt(text));
}

bool QtDialog::checked(int id) const {
  const Control* control = find(id);
  auto* box = control ? qobject_cast<QCheckBox*>(control->widget) : nullptr;
  return box && box->isChecked();
}

void QtDialog::setChecked(int id, bool on) {
  Control* control = find(id);
  if (auto* box = control ? qobject_cast<QCheckBox*>(control->widget) : nullptr)
    box->setChecked(on);
}

void QtDialog::listReset(int id) {
  Control* control = find(id);
  if (!control) return;
  // Clearing changes the current row, which would otherwise reach the procedure as a
  // selectionChange. The blocker lasts until the method returns.
  QSignalBlocker quiet(control->widget);
  if (auto* list = qobject_cast<QListWidget*>(control->widget)) list->clear();
  if (auto* combo = qobject_cast<QComboBox*>(control->widget)) combo->clear();
}

void QtDialog::listAdd(int id, const std::string& item) {
  Control* control = find(id);
  if (!control) return;
  QSignalBlocker quiet(control->widget);
  if (auto* list = qobject_cast<QListWidget*>(control->widget)) {
    auto* row = new QListWidgetItem(expandTabs(item));
    // The row shows expanded tabs while the user data keeps the text as given; listItemText()
    // returns the latter.
    row->setData(Qt::UserRole, toQt(item));
    list->addItem(row);
  } else if (auto* combo = qobject_cast<QComboBox*>(control->widget)) {
    // Qt selects the first item added to an empty drop-down: the index goes from -1 to 0, and
    // restoring it brings back -1.
    int selected = combo->currentIndex();
    combo->addItem(expandTabs(item), toQt(item));
    // Adding never selects, as with the desktop's lists.
    combo->setCurrentIndex(selected);
  }
}

// An index outside the list, such as -1, removes the selection. No selectionChange follows, so a
// caller that relies on that reaction has to do the work itself.
void QtDialog::listSelect(int id, int index) {
  Control* control = find(id);
  if (!control) return;
  QSignalBlocker quiet(control->widget);
  if (auto* list = qobject_cast<QListWidget*>(control->widget)) {
    if (index >= 0 && index < list->count()) {
      list->setCurrentRow(index);
    } else {
      list->setCurrentRow(-1);
      // Qt keeps the current row and the selection apart, so both are cleared.
      list->clearSelection();
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(control->widget)) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
}

int QtDialog::listSelection(int id) const {
  const Control* control = find(id);
  if (!control) return -1;
  if (auto* list = qobject_cast<QListWidget*>(control->widget)) {
    int row = list->currentRow();
    // A row can be current without being selected; that counts as no selection here.
    return (row >= 0 && list->item(row)->isSelected()) ? row : -1;
  }
  if (auto* combo = qobject_cast<QComboBox*>(control->widget)) return combo->currentIndex();
  return -1;
}

int QtDialog::listCount(int id) const {
  const Control* control = find(id);
  if (!control) return 0;
  if (auto* list = qobject_cast<QListWidget*>(control->widget)) return list->count();
  if (auto* combo = qobject_cast<QComboBox*>(control->widget)) return combo->count();
  return 0;
}

// Returns the text as it was passed to listAdd(), or an empty string when the id or index does not
// fit.
std::string QtDialog::listItemText(int id, int index) const {
  const Control* control = find(id);
  if (!control) return std::string();
  if (auto* list = qobject_cast<QListWidget*>(control->widget))
    return (index >= 0 && index < list->count())
               ? fromQt(list->item(index)->data(Qt::UserRole).toString())
               : std::string();
  if (auto* combo = qobject_cast<QComboBox*>(control->widget))
    return (index >= 0 && index < combo->count()) ? fromQt(combo->itemData(index).toString())
                                                  : std::string();
  return std::string();
}

void QtDialog::showControl(int id, bool visible) {
  if (Control* control = find(id)) control->widget->setVisible(visible);
}

bool QtDialog::controlVisible(int id) const {
  const Control* control = find(id);
  // isVisible() would be false for each control while the window is hidden. isHidden() tells
  // whether the control itself was hidden, so the answer is right before show() too.
  return control && !control->widget->isHidden();
}

void QtDialog::focusControl(int id) {
  Control* control = find(id);
  if (!control) return;
  // Keys reach the focused control only in the active window.
  if (window_ && window_->isVisible() && !window_->isActiveWindow()) bringToFront(window_);
  control->widget->setFocus(Qt::OtherFocusReason);
}

int QtDialog::focusedControl() const {
  if (!window_) return 0;
  // The window remembers its focus widget while inactive, so this works without the window being
  // in front.
  return controlOf(window_->focusWidget());
}

Rect QtDialog::controlRect(int id) const {
  const Control* control = find(id);
  if (!control) return Rect{};
  QRect area = control->widget->geometry();
  // Right and bottom lie one past the last pixel: left 10 and width 50 give 60, where
  // QRect::right() would say 59.
  return Rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// Takes window coordinates in pixels, as controlRect() returns them, not dialog units.
void QtDialog::moveControl(int id, const Rect& rect) {
  if (Control* control = find(id))
    control->widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
}

void QtDialog::setClientSize(int width, int height) {
  // The size is fixed, so the user cannot resize the window; at least one pixel remains each way.
  if (window_) window_->setFixedSize(std::max(width, 1), std::max(height, 1));
}

// Hands out the pixel memory that the view paints from. The caller draws into it and then calls
// updatePicture(). The pointer holds until a call with another size or desktop format replaces the
// buffer, so it should be fetched again for each drawing. An unknown id or an empty size gives an
// empty image.
PixelImage QtDialog::pictureImage(int id, int width, int height) {
  Control* control = find(id);
  if (!control || width <= 0 || height <= 0) return PixelImage{};
  const int bits = owner_.desktopBits();
  const int pitch = pitchOf(width, bits);
  // A new QImage has width 0, so the first call always builds the buffer. With size and format
  // unchanged the earlier picture stays and the caller may redraw just parts of it.
  if (control->image.width() != width || control->image.height() != height ||
      control->image.format() != desktopImageFormat(bits)) {
    control->pixels.assign(static_cast<size_t>(pitch) * height, 0);
    // This QImage uses the buffer without copying it, so it has to be rebuilt whenever `pixels` is
    // reallocated.
    control->image = QImage(control->pixels.data(), width, height, pitch, desktopImageFormat(bits));
    if (auto* view = dynamic_cast<PictureView*>(control->widget)) view->setImage(&control->image);
  }
  return PixelImage{control->pixels.data(), width, height, pitch};
}

void QtDialog::updatePicture(int id) {
  // Schedules a repaint for the event loop; several calls in a row can end in a single painting.
  if (Control* control = find(id)) control->widget->update();
}
