// The colour table and the picture in the main window.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "ppu/colour_table.h"
#include "ppu/frame_picture.h"

struct FrameBuffer {
  void* base = nullptr;
  int pitch = 0;  // in pixels
};

// Drawn over every picture right before it is shown (the music player's
// screen); null for none.
using PictureOverlay = void (*)(FrameBuffer frame);
void setPictureOverlay(PictureOverlay overlay);

int initVideo();
void shutdownVideo();
FrameBuffer lockFrame();
void presentFrame();
void repaintFrame();
// The picture the last frame left in the image, in 32-bit form; black when
// there is no image.
Picture shownPicture();
void updateDestination();
// The desktop's bits per pixel read at start-up (0 before), and where the
// picture goes: the client area in screen coordinates.
int desktopDepth();
Rect destinationRect();
