/*
 * Hands the headless display's pixels, their size and pitch to pictureFromImage, which converts
 * them by depth.
 */
#include "runner/picture.h"

#include "platform/headless/headless_platform.h"

Picture capturePicture(const HeadlessPlatform& host, int depth) {
  const std::vector<uint8_t>& frame = host.framePixels();
  return pictureFromImage(frame.data(), frame.size(), host.framePitch(), depth);
}
