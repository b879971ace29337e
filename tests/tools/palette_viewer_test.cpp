// The palette viewer: the 32 entries of the scene's palette RAM as colours
// with their numbers written in, and the entry under the mouse.
#include "tools/palette_viewer.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "platform/command_ids.h"
#include "tests/tools/viewer_fixture.h"

namespace {

using paletteViewer::pointed;
constexpr int swatches = paletteViewer::picture;

class PaletteViewer : public ViewerTest {};

TEST_F(PaletteViewer, ShowsEachEntrysColourWithItsNumber) {
  bootScene();
  runCommand(cmdPaletteViewer);
  host.pumpPending();
  HeadlessDialog& dialog = window(toolPaletteViewer);
  ASSERT_TRUE(dialog.isVisible());
  const int zoom = paletteViewZoom;
  for (int entry = 0; entry < 32; ++entry) {
    const int x = 1 + (entry % 16) * paletteSwatch, y = 1 + (entry / 16) * paletteSwatch;
    // The swatch's lower right corner lies clear of its digits.
    EXPECT_EQ(picturePixel(dialog, swatches, (x + 14) * zoom, (y + 14) * zoom),
              master(scenePalette[entry]))
        << entry;
  }
  // Entry 0 holds $21: the top of its "2" in black on the light blue.
  EXPECT_EQ(picturePixel(dialog, swatches, (1 + 4) * zoom, (1 + 5) * zoom), master(0x0F));
  // Entry 8 holds $02: the "0" in white on the dark blue, open in its middle.
  const int x8 = 1 + 8 * paletteSwatch;
  EXPECT_EQ(picturePixel(dialog, swatches, (x8 + 4) * zoom, (1 + 5) * zoom), master(0x30));
  EXPECT_EQ(picturePixel(dialog, swatches, (x8 + 5) * zoom, (1 + 6) * zoom), master(0x02));

  const Rect view = dialog.controlRect(swatches);
  moveMouse(dialog, view.left + (1 + 5 * paletteSwatch + 2) * zoom, view.top + 3 * zoom);
  EXPECT_EQ(dialog.text(pointed), "$3F05: colour $06 (background palette 1, entry 1)");
  moveMouse(dialog, view.left + (1 + 15 * paletteSwatch + 2) * zoom,
            view.top + (1 + paletteSwatch + 2) * zoom);
  EXPECT_EQ(dialog.text(pointed), "$3F1F: colour $3C (sprite palette 3, entry 3)");
}

}  // namespace
