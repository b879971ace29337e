/*
 * Draws the frame as a map with one cell for each dot and line, marks the recorded events on it in
 * their kind's colour and names the one near the mouse. Recording follows the window: showing it
 * starts the recorder, hiding or destroying it stops it. Drawing and picking both read shownEvents
 * and pass over kinds whose filter box is clear, so the mouse names only events that are drawn or
 * counted.
 */
#include "tools/event_viewer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/machine_interface.h"
#include "ppu/ppu_pictures.h"
#include "tools/event_recorder.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace eventViewer;

constexpr int dots = 341;
// The frame buffer has this many rows, so frameLines(), the limit plot uses, must not exceed it.
constexpr int mostLines = 312;
constexpr int pickDistance = 3;  // dots or lines from the mouse to an event it names

// Master colours: the frame's parts and each kind's marks.
constexpr uint8_t blankColour = 0x0F;
constexpr uint8_t pictureColour = 0x2D;
// Indexed by BeamEventKind, as are the filter texts. A new kind needs an entry in both: a missing
// one would be colour 0 here and a null text there.
constexpr uint8_t kindColours[beamEventKinds] = {0x16, 0x2A, 0x21, 0x2C, 0x24,
                                                 0x27, 0x30, 0x28, 0x3B, 0x35};
constexpr const char* filterTexts[beamEventKinds] = {
    "PPU writes", "PPU reads", "APU / pad writes", "APU / pad reads", "Mapper writes", "Sprite DMA",
    "NMI",        "IRQ",       "Sprite 0 hit",     "Sample DMA"};

// The filter boxes' ids run on from firstFilter in the order of the kinds.
bool shown(const Dialog& dialog, BeamEventKind kind) {
  return dialog.checked(firstFilter + static_cast<int>(kind));
}

void plot(std::vector<uint8_t>& frame, int dot, int line, uint8_t colour) {
  for (int y = line; y < line + 2 && y < frameLines(); ++y)
    for (int x = dot; x < dot + 2 && x < dots; ++x)
      if (x >= 0 && y >= 0) frame[static_cast<size_t>(y) * dots + x] = colour;
}

const BeamEvent* eventNear(const Dialog& dialog, int dot, int line) {
  const BeamEvent* nearest = nullptr;
  int best = pickDistance + 1;
  for (const BeamEvent& event : shownEvents()) {
    if (!shown(dialog, event.kind)) continue;
    const int distance = std::max(std::abs(event.dot - dot), std::abs(event.scanline - line));
    if (distance < best) {
      best = distance;
      nearest = &event;
    }
  }
  return nearest;
}

void mouseMoved(Dialog& dialog, int x, int y) {
  const Rect view = dialog.controlRect(picture);
  if (!contains(view, x, y)) return;
  const int dot = (x - view.left) / eventViewerZoom, line = (y - view.top) / eventViewerZoom;
  std::string text = "Line " + std::to_string(line) + ", dot " + std::to_string(dot);
  if (const BeamEvent* event = eventNear(dialog, dot, line)) text = beamEventText(*event);
  dialog.setText(pointed, text);
}

}  // namespace

DialogTemplate eventViewerTemplate() {
  // Geometry in pixels (placeInPixels).
  DialogTemplate form;
  form.number = 132;
  form.caption = "Event Viewer";
  form.width = 870;
  form.height = 668;
  form.controls = {
      {picture, ControlKind::pictureView, "", 10, 10, dots * eventViewerZoom,
       mostLines * eventViewerZoom},
      {pointed, ControlKind::label, "", 10, 640, 682, 20},
      {refreshBox, ControlKind::checkBox, "Refresh", 704, 250, 150, 22},
      {count, ControlKind::label, "", 704, 280, 160, 20},
  };
  // The tenth box starts at 10 + 24 * 9 = 226 and ends at 248, just above Refresh at 250, so
  // another kind would need the controls below moved.
  for (int kind = 0; kind < beamEventKinds; ++kind)
    form.controls.push_back({firstFilter + kind, ControlKind::checkBox, filterTexts[kind], 704,
                             10 + 24 * kind, 160, 22});
  return form;
}

void drawEventViewer(Dialog& dialog) {
  std::vector<uint8_t> frame(static_cast<size_t>(dots) * mostLines, blankColour);
  // The picture's 256 pixels lie on dots 1 to 256; dot 0 stays blank.
  for (int line = 0; line < 240; ++line)
    for (int dot = 1; dot <= 256; ++dot)
      frame[static_cast<size_t>(line) * dots + dot] = pictureColour;
  // Counts events rather than visible marks, so overlapping ones all add up. The name hides the
  // label's id, hence eventViewer::count below.
  int count = 0;
  for (const BeamEvent& event : shownEvents()) {
    if (!shown(dialog, event.kind)) continue;
    plot(frame, event.dot, event.scanline, kindColours[static_cast<int>(event.kind)]);
    ++count;
  }
  drawColourNumbers(
      dialog.pictureImage(picture, dots * eventViewerZoom, mostLines * eventViewerZoom),
      frame.data(), dots, mostLines, eventViewerZoom);
  dialog.updatePicture(picture);
  dialog.setText(eventViewer::count, std::to_string(count) + " events shown");
}

void eventViewerProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::created:
      placeInPixels(dialog, eventViewerTemplate());
      // Set before the first drawing, as a clear box would hide its kind.
      for (int kind = 0; kind < beamEventKinds; ++kind) dialog.setChecked(firstFilter + kind, true);
      dialog.setChecked(refreshBox, true);
      break;
    case DialogEventKind::shown:
      // Recording after a stop begins with empty lists, so this drawing may show only the
      // background.
      startRecordingEvents();
      drawEventViewer(dialog);
      break;
    case DialogEventKind::hidden:
    case DialogEventKind::destroy:
      stopRecordingEvents();
      break;
    case DialogEventKind::setFocus:
      drawEventViewer(dialog);
      break;
    case DialogEventKind::command:
      // The filters' ids are a range, so they are tested here together; other controls cause no
      // redraw.
      if (event.control >= firstFilter && event.control < firstFilter + beamEventKinds)
        drawEventViewer(dialog);
      break;
    case DialogEventKind::mouseMove:
      mouseMoved(dialog, event.x, event.y);
      break;
    default:
      break;
  }
}
