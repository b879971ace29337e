/*
 * Owns the display behind the main window and takes each picture from a locked image to the
 * screen. initVideo creates the display objects and the colour table for the desktop's depth;
 * until it succeeds, locking, presenting and repainting do nothing. A frame then goes through
 * lockFrame, the caller's drawing and presentFrame. The file's one state record carries the lock,
 * the overlay and the rectangles between these calls.
 */
#include "ppu/video_output.h"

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
  FrameBuffer lockedFrame;
  PictureOverlay overlay = nullptr;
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

// Cropping leaves out 8 lines at the top and 8 at the bottom: 232 - 8 = 224, the height shownLines
// gives for the same settings.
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
      // The display objects exist by now, but ready stays false, so lockFrame goes on returning an
      // empty frame.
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
  // A second lock before presentFrame gets an empty frame too, so callers must check base before
  // drawing.
  if (!video.ready || video.locked) return {};
  uint8_t* base = nullptr;
  int pitchBytes = 0;
  if (!video.display->lock(base, pitchBytes) || !base) return {};
  video.locked = true;
  // The display gives the pitch in bytes and drawing code steps in pixels: 1024 bytes are 256
  // pixels at 32 bits, 512 bytes are 256 at 15 or 16.
  int bytesPerPixel = colourTable32 ? 4 : 2;
  video.lockedFrame = FrameBuffer{base, pitchBytes / bytesPerPixel};
  return video.lockedFrame;
}

void presentFrame() {
  if (!video.ready) return;
  if (video.locked) {
    // The overlay writes into the image's memory, so it has to run before the unlock.
    if (video.overlay) video.overlay(video.lockedFrame);
    video.display->unlock();
    video.locked = false;
  }
  video.display->present(sourceRect());
}

void repaintFrame() {
  if (!video.ready || video.locked) return;
  video.display->present(sourceRect());
}

Picture shownPicture() {
  uint8_t* base = nullptr;
  int pitchBytes = 0;
  if (!video.ready || video.locked || !video.display->lock(base, pitchBytes))
    return pictureFromImage(nullptr, 0, 0, video.depth);
  Picture picture = pictureFromImage(base, static_cast<size_t>(pitchBytes) * pictureHeight,
                                     pitchBytes, video.depth);
  video.display->unlock();
  return picture;
}

void setPictureOverlay(PictureOverlay overlay) { video.overlay = overlay; }

void updateDestination() { video.destination = platform().clientRectOnScreen(); }

int desktopDepth() { return video.depth; }

Rect destinationRect() { return video.destination; }
