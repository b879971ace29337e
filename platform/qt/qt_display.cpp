#include "platform/qt/qt_display.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/picture_fit.h"
#include "platform/qt/qt_platform.h"

// The cases must agree with bytesPerPixelOf: 15 and 16 bits take two bytes, and any other depth is
// treated as 32-bit pixels.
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
  // Adding 3 and clearing the two low bits rounds up to a multiple of four: 257 pixels at 16 bits
  // are 514 bytes and give a pitch of 516.
  return (width * bytesPerPixelOf(bitsPerPixel) + 3) & ~3;
}

DisplayWidget::DisplayWidget(QtPlatform& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  connect(noticeTimer_, &QTimer::timeout, this, [this] {
    notice_.clear();
    update();
  });
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);
  refreshTimer_->setTimerType(Qt::PreciseTimer);
  connect(refreshTimer_, &QTimer::timeout, this, [this] {
    if (isVisible()) repaint();
  });
  clock_.start();
}

qint64 DisplayWidget::refreshNs() const {
  const double rate = screen() ? screen()->refreshRate() : 0;
  return static_cast<qint64>(1e9 / (rate >= 20 ? rate : 60));
}

// The paced frames come a refresh apart and are shown at once. A picture that
// comes sooner, while an earlier one waits or within most of a refresh of the
// last one shown, waits for the timer of the next refresh.
void DisplayWidget::paintAtRefresh() {
  const qint64 refresh = refreshNs();
  const qint64 sinceLast = clock_.nsecsElapsed() - lastPaintNs_;
  constexpr qint64 slackNs = 4'000'000;
  if (!refreshTimer_->isActive() && (lastPaintNs_ < 0 || sinceLast >= refresh - slackNs)) {
    repaint();
    return;
  }
  if (!refreshTimer_->isActive())
    refreshTimer_->start(static_cast<int>(std::max<qint64>(0, refresh - sinceLast) / 1'000'000));
}

void DisplayWidget::setImage(const QImage* image) {
  image_ = image;
  // Dropping the source as well makes the next paint all black and returns pictureArea to its
  // default shape.
  if (!image_) source_ = QRect();
  update();
}

void DisplayWidget::present(const QRect& source) {
  source_ = source;
  // Inside a paint the picture is drawn right after the procedure returns.
  if (!painting_ && isVisible()) paintAtRefresh();
}

QRect DisplayWidget::pictureArea() const {
  // Before the first picture: the shape of the cropped NTSC one.
  const QSize picture = source_.isEmpty() ? QSize(256, 224) : source_.size();
  const Rect area = fitPicture(width(), height(), picture.width(), picture.height());
  return QRect(area.left, area.top, area.width(), area.height());
}

void DisplayWidget::showNotice(const QString& text, int ms) {
  notice_ = text;
  noticeTimer_->start(ms);
  update();
}

void DisplayWidget::setOverlay(const uint32_t* pixels) {
  if (pixels) {
    overlay_ = QImage(256, 240, QImage::Format_ARGB32);
    for (int y = 0; y < 240; ++y)
      std::copy(pixels + y * 256, pixels + (y + 1) * 256,
                reinterpret_cast<uint32_t*>(overlay_.scanLine(y)));
  } else {
    overlay_ = QImage();
  }
  update();
}

bool DisplayWidget::mouseOverPicture(Platform::MouseOverPicture& out) const {
  const QRect picture = pictureArea();
  if (!mouseInside_ || !picture.contains(mouse_) || source_.isEmpty()) return false;
  out.x = source_.left() + (mouse_.x() - picture.left()) * source_.width() / picture.width();
  out.y = source_.top() + (mouse_.y() - picture.top()) * source_.height() / picture.height();
  out.left = buttons_ & Qt::LeftButton;
  out.right = buttons_ & Qt::RightButton;
  return true;
}

void DisplayWidget::mouseMoveEvent(QMouseEvent* event) {
  mouse_ = event->position().toPoint();
  mouseInside_ = true;
  buttons_ = event->buttons();
}

void DisplayWidget::mousePressEvent(QMouseEvent* event) { mouseMoveEvent(event); }

void DisplayWidget::mouseReleaseEvent(QMouseEvent* event) { mouseMoveEvent(event); }

void DisplayWidget::leaveEvent(QEvent*) { mouseInside_ = false; }

void DisplayWidget::paintEvent(QPaintEvent*) {
  lastPaintNs_ = clock_.nsecsElapsed();
  refreshTimer_->stop();
  painting_ = true;
  owner_.sendToMain(WindowMessage{msgPaint});
  painting_ = false;
  QPainter painter(this);
  const QRect picture = pictureArea();
  if (!image_ || image_->isNull() || source_.isEmpty()) {
    painter.fillRect(rect(), Qt::black);
  } else {
    // Black bars around the picture; the picture itself covers the rest.
    const QRegion bars = QRegion(rect()).subtracted(QRegion(picture));
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(picture, *image_, source_);
    // A script's drawing, over the same part of the picture.
    if (!overlay_.isNull()) painter.drawImage(picture, overlay_, source_);
  }
  if (!notice_.isEmpty()) paintNotice(painter, picture);
}

QStringList noticeLines(const QString& text, const QFontMetrics& metrics, int width) {
  // Measured as the cutting measures, so that no line it passes is cut after all.
  const auto fits = [&](const QString& line) {
    return metrics.elidedText(line, Qt::ElideRight, width) == line;
  };
  QStringList lines;
  QString line;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    const QString longer = line + ' ' + word;
    if (line.isEmpty()) {
      line = word;
    } else if (fits(longer)) {
      line = longer;
    } else {
      lines << line;
      line = word;
    }
  }
  if (!line.isEmpty()) lines << line;
  for (QString& each : lines) each = metrics.elidedText(each, Qt::ElideRight, width);
  return lines;
}

// White text on a dark band in the picture's top left corner, sized with the
// picture (each line about a tile high), taking more lines rather than leaving it.
void DisplayWidget::paintNotice(QPainter& painter, const QRect& picture) {
  QFont font = painter.font();
  font.setPixelSize(std::max(11, picture.height() / 30));
  font.setBold(true);
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  const int margin = std::max(3, font.pixelSize() / 3);
  const QStringList lines = noticeLines(notice_, metrics, picture.width() - 4 * margin);
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  const QRect band(picture.left() + margin, picture.top() + margin, widest + 2 * margin,
                   static_cast<int>(lines.size()) * metrics.height() + margin);
  painter.fillRect(band, QColor(0, 0, 0, 170));
  painter.setPen(Qt::white);
  painter.drawText(band.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   lines.join(QLatin1Char('\n')));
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
    // The widget holds a bare pointer to image_, so it must let go before this object dies.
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
    // The QImage uses the bytes of pixels_ without copying them, so what is written through lock
    // shows at the next paint. Resizing pixels_ anywhere else would leave image_ pointing at freed
    // memory.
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
      // The address of image_ stays the same when createImage runs again, so attaching it once is
      // enough.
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
