// The "Event Viewer" window: one frame as 341 dots by 262 (PAL 312) lines,
// with a mark where each register access, interrupt, sprite-0 hit and sprite
// DMA happened, filters per kind, and what lies under the mouse. It records
// only while shown.
#pragma once

#include "platform/platform.h"

namespace eventViewer {
enum Control {
  picture = 2201,
  pointed = 2202,  // the event under the mouse
  refreshBox = 2203,
  count = 2204,
  firstFilter = 2210,  // one box per kind, in the order of BeamEventKind
};
}  // namespace eventViewer

// The picture's scale: each dot and line is a square of this many pixels.
constexpr int eventViewerZoom = 2;

DialogTemplate eventViewerTemplate();
void eventViewerProc(Dialog& dialog, const DialogEvent& event);
void drawEventViewer(Dialog& dialog);
