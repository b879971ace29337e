#include "platform/qt/qt_display.h"

#include <QPainter>
#include <vector>

#include "platform/qt/qt_platform.h"

QImage::Format desktopImageFormat(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 16:
      return QImage::Format_RGB16;
    case 15:
      return QImage::Format_RGB555;
    default:
      return QImage::Format_RGB32;
  }
}

int bytesPerPixelOf(int bitsPerPixel) { return (bitsPerPixel == 15 || bitsPerPixel == 16) ? 2 : 4; }

int pitchOf(int width, int bitsPerPixel) {
  return (width * bytesPerPixelOf(bitsPerPixel) + 3) & ~3;
}

DisplayWidget::DisplayWidget(QtPlatform& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
}

void DisplayWidget::setImage(const QImage* image) {
  image_ = image;
  if (!image_) source_ = QRect();
  update();
}

void DisplayWidget::present(const QRect& source) {
  source_ = source;
  // Inside a paint the picture is drawn right after the procedure returns.
  if (!painting_ && isVisible()) repaint();
}

void DisplayWidget::paintEvent(QPaintEvent*) {
  painting_ = true;
  owner_.sendToMain(WindowMessage{msgPaint});
  painting_ = false;
  QPainter painter(this);
  if (!image_ || image_->isNull() || source_.isEmpty()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect(), *image_, source_);
}

void DisplayWidget::resizeEvent(QResizeEvent*) {
  owner_.sendToMain(WindowMessage{msgWindowPosChanged});
}

namespace {

// The display objects of the desktop: the main window's client area as the
// screen, and the image in system memory that the renderer writes into.
class QtDisplay : public Display {
 public:
  explicit QtDisplay(QtPlatform& owner) : owner_(owner) {}
  ~QtDisplay() override {
    if (shown_ && owner_.displayWidget()) owner_.displayWidget()->setImage(nullptr);
  }

  bool connect() override { return owner_.mainWidget() != nullptr; }
  bool setWindowed() override { return owner_.mainWidget() != nullptr; }
  bool createPrimary() override { return owner_.displayWidget() != nullptr; }

  bool createImage(int width, int height) override {
    if (width <= 0 || height <= 0) return false;
    const int bits = owner_.desktopBits();
    pitch_ = pitchOf(width, bits);
    pixels_.assign(static_cast<size_t>(pitch_) * height, 0);
    image_ = QImage(pixels_.data(), width, height, pitch_, desktopImageFormat(bits));
    return !image_.isNull();
  }

  int bitsPerPixel() override { return owner_.desktopBits(); }

  bool lock(uint8_t*& base, int& pitchBytes) override {
    if (pixels_.empty()) return false;
    base = pixels_.data();
    pitchBytes = pitch_;
    return true;
  }

  void unlock() override {}

  void present(const Rect& source) override {
    DisplayWidget* widget = owner_.displayWidget();
    if (!widget || image_.isNull()) return;
    if (!shown_) {
      widget->setImage(&image_);
      shown_ = true;
    }
    widget->present(QRect(source.left, source.top, source.width(), source.height()));
  }

 private:
  QtPlatform& owner_;
  std::vector<uint8_t> pixels_;
  int pitch_ = 0;
  QImage image_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<Display> createQtDisplay(QtPlatform& owner) {
  return std::make_unique<QtDisplay>(owner);
}
