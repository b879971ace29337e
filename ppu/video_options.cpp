/*
 * Holds the picture options and sizes the main window so that its client area fits the scaled
 * picture.
 */
#include "ppu/video_options.h"

#include "core/front_end.h"
#include "core/machine_state.h"
#include "platform/platform.h"

bool showAllLines = false;
bool clipRight8 = false;
int windowScale = 1;

int shownLines() { return (tvSystem() == tvPal || showAllLines) ? 240 : 224; }

void setWindowSize(int scale, int lines) {
  Platform& p = platform();
  Rect outer = p.outerRect();
  Rect client = p.clientRect();
  // The window's own border is added on: scale 2 with 224 lines gives a client area of 512 x 448.
  int width = 256 * scale + (outer.width() - client.width());
  int height = lines * scale + (outer.height() - client.height());
  p.moveMainWindow(Rect{outer.left, outer.top, outer.left + width, outer.top + height});
}

void selectWindowScale(int scale) {
  if (scale < 1 || scale > 3) return;
  windowScale = scale;
  settingChanged(ShownSetting::videoScale);
}
