// The dialog that assigns controller buttons to the pad buttons: choose a
// pad, click a pad button's field, press the controller button it should be.
#pragma once

#include <QDialog>
#include <array>

#include "platform/qt/game_controllers.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

class ControllerDialog : public QDialog {
 public:
  ControllerDialog(GameControllers& controllers, QWidget* parent);

  // The assignments as the dialog holds them; OK gives them to the controllers.
  const ControllerMapping& working(int pad) const { return working_[pad & 1]; }
  int pad() const;
  void choosePad(int pad);
  // Waits for a controller button for the pad button's field (0-7).
  void capture(int padButton);
  int capturing() const { return capturing_; }
  QPushButton* field(int padButton) const { return fields_[padButton]; }
  void restoreDefaults();

  void accept() override;

 private:
  void poll();
  void showPad();

  GameControllers& controllers_;
  std::array<ControllerMapping, 2> working_;
  QComboBox* padChoice_;
  QLabel* controllerName_;
  std::array<QPushButton*, 8> fields_{};
  QTimer* timer_;
  int capturing_ = -1;
};
