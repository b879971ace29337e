// The main window's picture: the 256 x 240 image in the desktop's pixel
// format, stretched into the client area.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "platform/platform.h"

class QtPlatform;

QImage::Format desktopImageFormat(int bitsPerPixel);
int bytesPerPixelOf(int bitsPerPixel);
// Row pitch in bytes, kept to whole 32-bit words.
int pitchOf(int width, int bitsPerPixel);

class QTimer;
class QFontMetrics;

// A notice broken between words into lines no wider than `width`; a word wider
// than that alone is cut short.
QStringList noticeLines(const QString& text, const QFontMetrics& metrics, int width);

// The main window's client area: the picture at the largest whole scale that
// fits, centred on black, and a notice over it.
class DisplayWidget : public QWidget {
 public:
  DisplayWidget(QtPlatform& owner, QWidget* parent);
  void setImage(const QImage* image);  // nullptr: nothing to show
  // Shows the rectangle of the image (nearest neighbour, square pixels): now,
  // or, when pictures come faster than the screen shows them (fast-forward),
  // at the next refresh, the newest one then.
  void present(const QRect& source);
  QRect source() const { return source_; }
  // Where the picture lies in the widget.
  QRect pictureArea() const;
  // A text over the picture until `ms` have passed.
  void showNotice(const QString& text, int ms);
  QString notice() const { return notice_; }
  // A 256 x 240 image with alpha over the picture; nullptr for none.
  void setOverlay(const uint32_t* pixels);
  bool hasOverlay() const { return !overlay_.isNull(); }
  // The mouse in picture pixels while it is over the picture.
  bool mouseOverPicture(Platform::MouseOverPicture& out) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QtPlatform& owner_;
  void paintNotice(QPainter& painter, const QRect& picture);

  void paintAtRefresh();
  qint64 refreshNs() const;

  const QImage* image_ = nullptr;
  QRect source_;
  bool painting_ = false;
  QElapsedTimer clock_;
  qint64 lastPaintNs_ = -1;
  QTimer* refreshTimer_;
  QString notice_;
  QTimer* noticeTimer_;
  QImage overlay_;
  QPoint mouse_;
  bool mouseInside_ = false;
  Qt::MouseButtons buttons_;
};

std::unique_ptr<Display> createQtDisplay(QtPlatform& owner);
