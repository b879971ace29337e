/*
 * Chooses the picture's size in integer arithmetic, then halves the leftover space for the
 * margins.
 */
#include "platform/picture_fit.h"

#include <algorithm>

Rect fitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
  if (areaWidth <= 0 || areaHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return Rect{};
  int width, height;
  if (int scale = std::min(areaWidth / pictureWidth, areaHeight / pictureHeight); scale >= 1) {
    width = pictureWidth * scale;
    height = pictureHeight * scale;
  } else if (areaWidth * pictureHeight <= areaHeight * pictureWidth) {
    // Width is the tighter limit: a 200 by 240 area shrinks a 256 by 240 picture to 200 by 187.
    width = areaWidth;
    height = std::max(1, areaWidth * pictureHeight / pictureWidth);
  } else {
    height = areaHeight;
    width = std::max(1, areaHeight * pictureWidth / pictureHeight);
  }
  const int left = (areaWidth - width) / 2;
  const int top = (areaHeight - height) / 2;
  return Rect{left, top, left + width, top + height};
}
