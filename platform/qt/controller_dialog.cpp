/*
 * Lets the user assign controller buttons to the eight buttons of two pads. Edits go to working_,
 * a copy taken when the dialog opens, and reach the controllers only in accept(), so Cancel simply
 * drops them. capture() marks a field as waiting in capturing_, and the timer's poll() puts the
 * next press there. showPad() redraws the dialog from this state after a change.
 */
#include "platform/qt/controller_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// The position is also the index into fields_ and the mapping, so reordering the names would label
// the wrong buttons.
const char* const padButtonNames[8] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"};
constexpr int pollMs = 20;
}  // namespace

ControllerDialog::ControllerDialog(GameControllers& controllers, QWidget* parent)
    : QDialog(parent), controllers_(controllers) {
  setWindowTitle(QStringLiteral("Controllers"));
  working_ = {controllers.mapping(0), controllers.mapping(1)};

  auto* layout = new QGridLayout(this);
  padChoice_ = new QComboBox(this);
  padChoice_->addItems({QStringLiteral("Pad 1"), QStringLiteral("Pad 2")});
  auto* padLabel = new QLabel(QStringLiteral("&Pad:"), this);
  padLabel->setBuddy(padChoice_);
  layout->addWidget(padLabel, 0, 0);
  layout->addWidget(padChoice_, 0, 1);
  controllerName_ = new QLabel(this);
  layout->addWidget(controllerName_, 1, 0, 1, 2);
  for (int i = 0; i < 8; ++i) {
    layout->addWidget(new QLabel(QString::fromLatin1(padButtonNames[i]), this), i + 2, 0);
    fields_[i] = new QPushButton(this);
    // Push buttons in a QDialog are auto-default, so Enter on a focused field would otherwise
    // start a capture.
    fields_[i]->setAutoDefault(false);
    // Wide enough for the prompt from the start, so the column does not grow when a capture
    // begins.
    fields_[i]->setMinimumWidth(
        fields_[i]->fontMetrics().horizontalAdvance(QStringLiteral("Press a controller button")) +
        24);
    connect(fields_[i], &QPushButton::clicked, this, [this, i] { capture(i); });
    layout->addWidget(fields_[i], i + 2, 1);
  }
  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
          [this] { restoreDefaults(); });
  // The pad buttons fill rows 2 to 9, so this is the first free row.
  layout->addWidget(buttons, 10, 0, 1, 2);

  // Connected after the fields exist, because filling the box already changes its index and
  // showPad() touches all eight fields. A waiting capture is dropped, or the next press would go
  // to the newly chosen pad.
  connect(padChoice_, &QComboBox::currentIndexChanged, this, [this] {
    capturing_ = -1;
    showPad();
  });
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { poll(); });
  timer_->start(pollMs);
  showPad();
}

int ControllerDialog::pad() const { return padChoice_->currentIndex() == 1 ? 1 : 0; }

// Keeps the lowest bit alone, so 2 selects the first pad and 3 the second.
void ControllerDialog::choosePad(int pad) { padChoice_->setCurrentIndex(pad & 1); }

void ControllerDialog::capture(int padButton) {
  if (padButton < 0 || padButton > 7) return;
  controllers_.update();
  controllers_.takeLastPress(pad());  // only a press from now on counts
  capturing_ = padButton;
  showPad();
}

void ControllerDialog::restoreDefaults() {
  capturing_ = -1;
  // Resets the chosen pad alone, and just in the working copy until accept().
  working_[pad()] = GameControllers::defaultMapping();
  showPad();
}

void ControllerDialog::accept() {
  controllers_.setMapping(0, working_[0]);
  controllers_.setMapping(1, working_[1]);
  QDialog::accept();
}

void ControllerDialog::poll() {
  controllers_.update();
  // The press is taken even when no field waits for one; a negative result means there was none.
  const int button = controllers_.takeLastPress(pad());
  if (capturing_ >= 0 && button >= 0) {
    working_[pad()][capturing_] = button;
    capturing_ = -1;
  }
  // Redrawing on each tick also keeps the shown controller name current while the dialog is open.
  showPad();
}

void ControllerDialog::showPad() {
  const std::string name = controllers_.name(pad());
  controllerName_->setText(name.empty() ? QStringLiteral("No controller on this pad")
                                        : QString::fromStdString(name));
  for (int i = 0; i < 8; ++i)
    fields_[i]->setText(
        capturing_ == i ? QStringLiteral("Press a controller button")
                        : QString::fromStdString(GameControllers::buttonLabel(working_[pad()][i])));
}
