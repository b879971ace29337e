// The main window's picture: the 256 x 240 image in the desktop's pixel
// format, stretched into the client area.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <memory>

#include "platform/platform.h"

class QtPlatform;

QImage::Format desktopImageFormat(int bitsPerPixel);
int bytesPerPixelOf(int bitsPerPixel);
// Row pitch in bytes, kept to whole 32-bit words.
int pitchOf(int width, int bitsPerPixel);

// The main window's client area.
class DisplayWidget : public QWidget {
 public:
  DisplayWidget(QtPlatform& owner, QWidget* parent);
  void setImage(const QImage* image);  // nullptr: nothing to show
  // Shows the rectangle of the image now (nearest neighbour, stretched).
  void present(const QRect& source);
  QRect source() const { return source_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QtPlatform& owner_;
  const QImage* image_ = nullptr;
  QRect source_;
  bool painting_ = false;
};

std::unique_ptr<Display> createQtDisplay(QtPlatform& owner);
