// The viewers over a running machine: the scene program of tests/roms, which
// writes a known palette, tiles, name tables and sprites, and the windows
// driven by control id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell.h"
#include "tests/support/machine_fixture.h"

// Colours of the scene's palette RAM, as its program writes them.
extern const uint8_t scenePalette[32];

class ViewerTest : public MachineTest {
 protected:
  void SetUp() override;
  // Loads the scene with the mirroring of its header or the other one, and
  // runs until its video memory is written.
  void bootScene(bool verticalMirroring = true);
  HeadlessDialog& window(ToolWindow index) const;
  // Shows the window as its menu command does and delivers the focus message.
  HeadlessDialog& open(ToolWindow index);
};

// Pixel (x, y) of a picture view in its 32-bit form, and all of them row by row.
uint32_t picturePixel(const HeadlessDialog& dialog, int id, int x, int y);
std::vector<uint32_t> picture(const HeadlessDialog& dialog, int id);
void moveMouse(HeadlessDialog& dialog, int x, int y);
void pressLeftButton(HeadlessDialog& dialog, int x, int y);

// The master colour of colour number n (0-63), as the viewers draw it on a 32-bit desktop.
uint32_t master(int n);
