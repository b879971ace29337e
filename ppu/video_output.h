// The colour table and the picture in the main window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "ppu/colour_table.h"

struct FrameBuffer {
  void* base = nullptr;
  int pitch = 0;  // in pixels
};

int initVideo();
void shutdownVideo();
FrameBuffer lockFrame();
void presentFrame();
void repaintFrame();
void updateDestination();
// The desktop's bits per pixel read at start-up (0 before), and where the
// picture goes: the client area in screen coordinates.
int desktopDepth();
Rect destinationRect();

// The whole image (256 x 240, every row, whatever the window shows) as
// 0x00RRGGBB pixels row after row; black before the first picture.
constexpr int pictureWidth = 256;
constexpr int pictureHeight = 240;
std::vector<uint32_t> currentPicture();
