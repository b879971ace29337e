#include "app/desktop_settings.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "app/mixer_settings.h"
#include "app/recent_images.h"
#include "app/script_session.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "platform/platform.h"
#include "ppu/video_options.h"

namespace {

// The whole text as a number within [low, high], else `fallback`.
int numberSetting(const char* key, int low, int high, int fallback) {
  const std::string text = platform().setting(key);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return fallback;
  return value < low || value > high ? fallback : value;
}

void setNumber(const char* key, int value) { platform().setSetting(key, std::to_string(value)); }

constexpr int farthest = 100000;  // window coordinates beyond any screen
constexpr int largest = 16384;    // a client area larger than any screen

// Whether the client area is one the Video Size items give (whole scales of
// either picture height); the window then takes its size from the scale alone.
bool sizedByScale(int width, int height, int scale) {
  return width == 256 * scale && (height == 224 * scale || height == 240 * scale);
}

}  // namespace

void loadDesktopSettings() {
  platform().loadSettings();
  windowScale = numberSetting("Video/Scale", 1, 3, 1);
  platform().setSoundVolume(numberSetting("Sound/Volume", 0, 100, 100));
  machine.exactTiming = platform().setting("Machine/ExactTiming") == "true";
  loadMixerSettings();
  takeRecentImages();
  takeRecentScripts();
}

// The place kept is that of the client area on the screen: frame sizes that
// a window manager reports differently before and after mapping do not move
// the window a little further at every start.
void placeMainWindow() {
  Platform& p = platform();
  const Rect outer = p.outerRect(), client = p.clientRect(), onScreen = p.clientRectOnScreen();
  const int left = numberSetting("Window/Left", -farthest, farthest, onScreen.left) -
                   (onScreen.left - outer.left);
  const int top =
      numberSetting("Window/Top", -farthest, farthest, onScreen.top) - (onScreen.top - outer.top);
  int width = numberSetting("Window/Width", 64, largest, client.width());
  int height = numberSetting("Window/Height", 64, largest, client.height());
  if (sizedByScale(width, height, windowScale)) {
    width = client.width();
    height = client.height();
  }
  p.moveMainWindow(Rect{left, top, left + width + outer.width() - client.width(),
                        top + height + outer.height() - client.height()});
  if (p.setting("Video/FullScreen") == "true") {
    p.setFullScreen(true);
    p.checkMenuItem(cmdFullScreen, p.fullScreen());
  }
}

void keepDesktopSettings() {
  Platform& p = platform();
  if (!p.mainWindow()) return;
  setNumber("Video/Scale", windowScale);
  setNumber("Sound/Volume", p.soundVolume());
  keepMixerSettings();
  p.setSetting("Video/FullScreen", p.fullScreen() ? "true" : "false");
  p.setSetting("Machine/ExactTiming", machine.exactTiming ? "true" : "false");
  // Full screen says nothing of where the window was.
  if (!p.fullScreen()) {
    const Rect client = p.clientRectOnScreen();
    setNumber("Window/Left", client.left);
    setNumber("Window/Top", client.top);
    setNumber("Window/Width", client.width());
    setNumber("Window/Height", client.height());
  }
  keepRecentImages();
  keepRecentScripts();
}

void saveDesktopSettings() {
  if (!platform().saveSettings())
    std::fprintf(stderr, "orvandine: the settings could not be written to orvandine.ini\n");
}
