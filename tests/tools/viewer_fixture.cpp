/*
 * Starts the application for the viewer tests, loads and runs the scene program, and reads back
 * what the windows show. SetUp must have started the application before a window is looked up or
 * the scene is booted. A test usually boots the scene, opens a window, sends it events through the
 * mouse helpers and compares its texts or pictures with scenePalette and master().
 */
#include "tests/tools/viewer_fixture.h"

#include <cstring>

#include "app/main_window.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "ppu/colour_table.h"

const uint8_t scenePalette[32] = {
    0x21,
    0x16,
    0x2A,
    0x12,
    0x01,
    0x06,
    0x1A,
    0x02,
    0x02,
    0x27,
    0x37,
    0x07,
    0x03,
    0x30,
    0x00,
    0x10,
    // $3F10, $3F14, $3F18 and $3F1C land in entries 0, 4, 8 and C; 0x10, 0x14,
    // 0x18 and 0x1C keep the zero of the reset.
    0x00,
    0x14,
    0x24,
    0x34,
    0x00,
    0x15,
    0x25,
    0x35,
    0x00,
    0x19,
    0x0F,
    0x39,
    0x00,
    0x1C,
    0x2C,
    0x3C,
};

// Only the low six bits count, so 0x40 gives colour 0 again.
uint32_t master(int n) { return masterPalette[n & 0x3F]; }

void ViewerTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_EQ(startUp(), 0);
}

void ViewerTest::bootScene(bool verticalMirroring) {
  std::vector<uint8_t> image = readFileBytes(testRom("viewer_scene.nes"));
  ASSERT_GT(image.size(), 16u);
  // Bit 0 of byte 6 in the iNES header selects vertical mirroring; the other bits, among them the
  // low mapper digit, stay as they are.
  image[6] = static_cast<uint8_t>((image[6] & ~1) | (verticalMirroring ? 1 : 0));
  ASSERT_EQ(loadImageFile("scene.nes", image), 0);
  runForFrames(6);
  // The program counts in RAM byte 0. A failed ASSERT leaves only this function, and the calling
  // test goes on.
  ASSERT_GE(memoryAreas.internalRam[0], 2) << "the scene's rendering did not start";
}

HeadlessDialog& ViewerTest::window(ToolWindow index) const {
  return *static_cast<HeadlessDialog*>(toolWindows[index]);
}

HeadlessDialog& ViewerTest::open(ToolWindow index) {
  showToolWindow(index);
  // The messages caused by showing the window wait in a queue; without this the first refresh
  // would not have run yet.
  host.pumpPending();
  return window(index);
}

uint32_t picturePixel(const HeadlessDialog& dialog, int id, int x, int y) {
  const ControlState& view = dialog.control(id);
  EXPECT_TRUE(x >= 0 && x < view.pictureWidth && y >= 0 && y < view.pictureHeight);
  uint32_t value;
  // Rows are a pitch apart, which can exceed the width, and pixels are four bytes, so this suits
  // only a 32-bit desktop. The caller must keep x and y inside the picture, as EXPECT does not
  // stop the read.
  std::memcpy(&value, view.picture.data() + y * view.picturePitch + x * 4, 4);
  return value;
}

std::vector<uint32_t> picture(const HeadlessDialog& dialog, int id) {
  const ControlState& view = dialog.control(id);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < view.pictureHeight; ++y)
    for (int x = 0; x < view.pictureWidth; ++x) pixels.push_back(picturePixel(dialog, id, x, y));
  return pixels;
}

void moveMouse(HeadlessDialog& dialog, int x, int y) {
  DialogEvent moved{DialogEventKind::mouseMove};
  moved.x = x;
  moved.y = y;
  dialog.deliver(moved);
}

void pressLeftButton(HeadlessDialog& dialog, int x, int y) {
  DialogEvent pressed{DialogEventKind::leftButtonDown};
  pressed.x = x;
  pressed.y = y;
  dialog.deliver(pressed);
}
