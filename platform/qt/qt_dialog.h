// A tool window built from its DialogTemplate: real widgets placed in dialog
// units scaled from the font, reached by control id.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

class QDialog;
class QKeyEvent;
class QWidget;
class QtPlatform;
class DialogWindow;

class QtDialog : public Dialog {
 public:
  QtDialog(QtPlatform& owner, const DialogTemplate& dialogTemplate, DialogProc proc,
           WindowHandle handle);
  ~QtDialog() override;

  WindowHandle handle() const override { return handle_; }
  int number() const override { return number_; }
  void show() override;
  void hide() override;
  bool isVisible() const override;
  void setCaption(const std::string& text) override;
  std::string caption() const override;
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
  void focusControl(int id) override;
  int focusedControl() const override;
  Rect controlRect(int id) const override;
  void moveControl(int id, const Rect& rect) override;
  void setClientSize(int width, int height) override;
  PixelImage pictureImage(int id, int width, int height) override;
  void updatePicture(int id) override;

  // ---- the backend and the tests ----
  void deliver(const DialogEvent& event);
  QDialog* window() const;
  const std::vector<int>& ownKeys() const { return ownKeys_; }
  QWidget* controlWidget(int id) const;
  // The id of the control that holds the widget, 0 for none.
  int controlOf(const QWidget* widget) const;
  ControlKind controlKind(int id) const;
  // Dialog units to pixels, from the font.
  int unitsToPixelsX(int units) const;
  int unitsToPixelsY(int units) const;

  void controlKeyDown(int id, const QKeyEvent& event);
  void dialogKeyDown(const QKeyEvent& event);
  QtPlatform& platform() const { return owner_; }

 private:
  struct Control {
    ControlTemplate source;
    QWidget* widget = nullptr;
    std::string text;  // labels, buttons, group boxes: the text as set
    std::vector<uint8_t> pixels;
    QImage image;
  };
  Control* find(int id);
  const Control* find(int id) const;
  QWidget* build(Control& control);

  QtPlatform& owner_;
  WindowHandle handle_;
  int number_;
  std::vector<int> ownKeys_;
  DialogProc proc_;
  QPointer<DialogWindow> window_;
  QObject* context_ = nullptr;  // key filter of the controls and receiver of their signals
  std::map<int, Control> controls_;
  int unitX_ = 6, unitY_ = 13;
  bool destroyed_ = false;
};
