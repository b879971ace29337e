// What the main window shows while a music file plays, drawn over the
// console's picture: title, artist, copyright, the song and its time, and a
// meter of each channel's level.
#pragma once

#include "ppu/video_output.h"

void drawMusicScreen(FrameBuffer frame);
