#include "ppu/video_output.h"

#include <cstring>
#include <memory>

#include "core/front_end.h"
#include "core/machine_state.h"
#include "ppu/colour_table.h"
#include "ppu/video_options.h"

namespace {

struct VideoOutput {
  std::unique_ptr<Display> display;
  bool ready = false;  // every display object exists and the table is built
  bool locked = false;
  int depth = 0;
  Rect fullSource;
  Rect croppedSource;
  Rect destination;
};

VideoOutput video;

int fail(int code, const char* message) {
  reportError(message);
  return code;
}

// A 5-6-5 or 1-5-5-5 pixel widened to 8 bits a channel, the top bits repeated below.
uint32_t widen16(uint16_t pixel, bool fiveSixFive) {
  uint32_t r, g, b;
  if (fiveSixFive) {
    r = (pixel >> 11) & 31;
    g = (pixel >> 5) & 63;
    b = pixel & 31;
    g = (g << 2) | (g >> 4);
  } else {
    r = (pixel >> 10) & 31;
    g = (pixel >> 5) & 31;
    b = pixel & 31;
    g = (g << 3) | (g >> 2);
  }
  r = (r << 3) | (r >> 2);
  b = (b << 3) | (b >> 2);
  return r << 16 | g << 8 | b;
}

const Rect& sourceRect() {
  return (tvSystem() == tvNtsc && !showAllLines) ? video.croppedSource : video.fullSource;
}

}  // namespace

int initVideo() {
  video.display.reset();
  video.ready = false;
  video.locked = false;
  video.depth = 0;

  video.display = platform().createDisplay();
  if (!video.display || !video.display->connect())
    return fail(1, "DD Couldn't Create Primary surface, Do you have DirectX 7?");
  if (!video.display->setWindowed())
    return fail(2, "Error on DD SetCooperativeLevel, check if somthing is hogging DX7");
  if (!video.display->createPrimary()) return fail(3, "DDraw Primary CreateSurface didn't work");
  if (!video.display->createImage(256, 240))
    return fail(4, "DDraw CreateSurface didn't work for its Backbuffer");

  video.fullSource = Rect{0, 0, 256, 240};
  video.croppedSource = Rect{0, 8, 256, 232};

  video.depth = video.display->bitsPerPixel();
  switch (video.depth) {
    case 15:
      buildColourTable16(false);
      break;
    case 16:
      buildColourTable16(true);
      break;
    case 32:
      buildColourTable32();
      break;
    default:
      return fail(5, "Invalid screen depth");
  }
  video.ready = true;
  return 0;
}

void shutdownVideo() {
  if (video.display && video.locked) video.display->unlock();
  video.display.reset();
  video.ready = false;
  video.locked = false;
  discardColourTable();
}

FrameBuffer lockFrame() {
  if (!video.ready || video.locked) return {};
  uint8_t* base = nullptr;
  int pitchBytes = 0;
  if (!video.display->lock(base, pitchBytes) || !base) return {};
  video.locked = true;
  int bytesPerPixel = colourTable32 ? 4 : 2;
  return FrameBuffer{base, pitchBytes / bytesPerPixel};
}

void presentFrame() {
  if (!video.ready) return;
  if (video.locked) {
    video.display->unlock();
    video.locked = false;
  }
  video.display->present(sourceRect());
}

void repaintFrame() {
  if (!video.ready || video.locked) return;
  video.display->present(sourceRect());
}

void updateDestination() { video.destination = platform().clientRectOnScreen(); }

int desktopDepth() { return video.depth; }

Rect destinationRect() { return video.destination; }

std::vector<uint32_t> currentPicture() {
  std::vector<uint32_t> picture(static_cast<size_t>(pictureWidth) * pictureHeight, 0);
  uint8_t* base = nullptr;
  int pitchBytes = 0;
  if (!video.ready || video.locked || !video.display->lock(base, pitchBytes) || !base)
    return picture;
  const bool wide = video.depth == 32;
  if (pitchBytes >= pictureWidth * (wide ? 4 : 2)) {
    for (int y = 0; y < pictureHeight; ++y) {
      const uint8_t* row = base + static_cast<size_t>(y) * pitchBytes;
      uint32_t* out = picture.data() + static_cast<size_t>(y) * pictureWidth;
      for (int x = 0; x < pictureWidth; ++x) {
        if (wide) {
          std::memcpy(&out[x], row + x * 4, 4);
          out[x] &= 0xFFFFFF;
        } else {
          uint16_t narrow;
          std::memcpy(&narrow, row + x * 2, 2);
          out[x] = widen16(narrow, video.depth == 16);
        }
      }
    }
  }
  video.display->unlock();
  return picture;
}
