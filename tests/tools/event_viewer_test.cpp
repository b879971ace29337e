// The event viewer: known register writes of a test program recorded where
// its code makes them (relative to the NMI, in dots: 3 a CPU cycle), drawn at
// their place in the picture, and named under the mouse.
#include "tools/event_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "app/main_window.h"
#include "core/bus.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "tests/tools/viewer_fixture.h"
#include "tools/event_recorder.h"

namespace {

class EventViewerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ASSERT_EQ(loadImageFile("event_marks.nes", readFileBytes(testRom("event_marks.nes"))), 0);
    labels = testRomLabels("event_marks");
  }

  // Returns the first match, which matters for an address written more than once. Null means that
  // nothing of that kind was recorded there, so callers assert on it before reading the event.
  const BeamEvent* find(BeamEventKind kind, uint16_t address) const {
    for (const BeamEvent& event : shownEvents())
      if (event.kind == kind && event.address == address) return &event;
    return nullptr;
  }

  // Counts dots from the start of the frame, with 341 to a scanline, so that events on different
  // lines can be subtracted. Scanline 241, dot 22 gives 82203.
  static int dotsOf(const BeamEvent& event) { return event.scanline * 341 + event.dot; }

  std::map<std::string, uint16_t> labels;
};

class EventPositions : public EventViewerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EventPositions, WritesAreRecordedWhereTheCodeMakesThem) {
  // The timing model is chosen first and the image loaded again, so that the program starts afresh
  // under that model instead of going on from SetUp.
  machine.exactTiming = GetParam();
  ASSERT_EQ(loadImageFile("event_marks.nes", readFileBytes(testRom("event_marks.nes"))), 0);
  startRecordingEvents();
  runForFrames(6);
  const BeamEvent* nmi = find(BeamEventKind::nmi, labels.at("nmi"));
  ASSERT_NE(nmi, nullptr);
  // At vertical blank, once the entry's seven cycles have run.
  EXPECT_NEAR(dotsOf(*nmi), 241 * 341 + 1 + 21, 20);
  struct Expected {
    BeamEventKind kind;
    uint16_t address;
    uint8_t value;
    const char* instruction;
    int cyclesAfterNmi;
  };
  // A write 6 cycles after the NMI must lie exactly 18 dots after it. $2081 reaches the same
  // register as $2001, because only the low three bits choose it, but the event keeps the address
  // the code used.
  const Expected expected[] = {
      {BeamEventKind::ppuWrite, 0x2001, 0x1E, "maskWrite", 6},
      {BeamEventKind::ppuWrite, 0x2005, 0x00, "scrollWrites", 12},
      {BeamEventKind::apuWrite, 0x4015, 0x0F, "apuWrite", 22},
      {BeamEventKind::ppuWrite, 0x2081, 0x1E, "mirrorWrite", 32},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.instruction);
    const BeamEvent* event = find(e.kind, e.address);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->value, e.value);
    EXPECT_EQ(event->pc, labels.at(e.instruction));
    EXPECT_EQ(dotsOf(*event) - dotsOf(*nmi), e.cyclesAfterNmi * 3);
  }
  const BeamEvent* mapper = find(BeamEventKind::mapperWrite, 0x8000);
  ASSERT_NE(mapper, nullptr);
  EXPECT_EQ(mapper->pc, labels.at("mapperWrite"));
  stopRecordingEvents();
}

INSTANTIATE_TEST_SUITE_P(BothModels, EventPositions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exact" : "Classic"; });

TEST_F(EventViewerTest, TheWindowMarksEachWriteAndNamesItUnderTheMouse) {
  runCommand(cmdEventViewer);
  HeadlessDialog& viewer = window(toolEventViewer);
  ASSERT_TRUE(viewer.isVisible());
  runForFrames(6);
  drawEventViewer(viewer);
  const BeamEvent* mask = find(BeamEventKind::ppuWrite, 0x2001);
  ASSERT_NE(mask, nullptr);
  // The picture is drawn enlarged, so dot and scanline are multiplied by the zoom to find the
  // mark's pixel. The point 100, 100 serves as a place without a mark.
  const int x = mask->dot * eventViewerZoom, y = mask->scanline * eventViewerZoom;
  EXPECT_EQ(picturePixel(viewer, eventViewer::picture, x, y), master(0x16));
  EXPECT_EQ(picturePixel(viewer, eventViewer::picture, 100, 100), master(0x2D)) << "the picture";
  // The mouse position is given in window coordinates, so the picture control's own corner is
  // added to the pixel inside it.
  const Rect view = viewer.controlRect(eventViewer::picture);
  moveMouse(viewer, view.left + x, view.top + y);
  char pc[8];
  std::snprintf(pc, sizeof pc, "%04X", labels.at("maskWrite"));
  EXPECT_EQ(viewer.text(eventViewer::pointed), std::to_string(mask->scanline) + ", " +
                                                   std::to_string(mask->dot) +
                                                   "  $2001 PPU write $1E  PC " + pc);

  // The filter boxes are numbered in the order of BeamEventKind, starting at firstFilter.
  // Reordering the kinds without the controls would make this click switch another one.
  viewer.click(eventViewer::firstFilter + static_cast<int>(BeamEventKind::ppuWrite));
  EXPECT_NE(picturePixel(viewer, eventViewer::picture, x, y), master(0x16)) << "filtered out";
  viewer.close();
  EXPECT_FALSE(recordingEvents()) << "a hidden viewer records nothing";
}

}  // namespace
