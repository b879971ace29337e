// The register view: every field decoded from the PPU, for states set
// directly, reached through the registers, and left by the scene program.
#include "tools/register_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/bus.h"
#include "platform/headless/headless_platform.h"
#include "ppu/ppu_state.h"
#include "tests/tools/viewer_fixture.h"

namespace {

using namespace registerView;

// Compares the window's texts with known PPU states. Each row has a function that sets up a state
// and the texts expected for some fields; the parametrised test opens the window, sets the state
// and then sends an activation, which makes the window read the PPU again. The other tests cover
// the texts before the window is shown, the state the scene leaves, and that the window rereads on
// deactivation but not on a mouse move.
struct RegisterCase {
  const char* name;
  std::function<void()> setUp;
  // Text by control id; fields left out of a row are not compared.
  std::map<int, std::string> fields;
};

// Mask bits 7, 6 and 5 give the letters B, G and R, an underscore standing for a clear bit. The
// clipping fields are inverted: a set bit shows the left edge, so $1F reads False. Control $A6 is
// 1010 0110: bit 7 NMI on, bit 5 8x16 sprites, bits 4 and 3 clear for tileset 0, bit 2 a step of
// 32, and the low two bits name table 2.
const RegisterCase registerCases[] = {
    {"MaskE0",
     [] { ppu.mask = 0xE0; },
     {{colourIntensity, "BGR"}, {spritesVisible, "False"}, {monochrome, "False"}}},
    {"Mask20", [] { ppu.mask = 0x20; }, {{colourIntensity, "__R"}}},
    {"Mask40", [] { ppu.mask = 0x40; }, {{colourIntensity, "_G_"}}},
    {"Mask00",
     [] { ppu.mask = 0x00; },
     {{colourIntensity, "___"},
      {spriteClipping, "True"},
      {backgroundClipping, "True"},
      {spritesVisible, "False"},
      {backgroundVisible, "False"}}},
    {"Mask1F",
     [] { ppu.mask = 0x1F; },
     {{spriteClipping, "False"},
      {backgroundClipping, "False"},
      {spritesVisible, "True"},
      {backgroundVisible, "True"},
      {monochrome, "True"}}},
    {"ControlA6",
     [] { ppu.control = 0xA6; },
     {{nmiOnVblank, "True"},
      {spriteSize, "8x16"},
      {backgroundTileset, "0"},
      {spriteTileset, "0"},
      {addressIncrease, "32"},
      {nameTable, "2"}}},
    {"Control19",
     [] { ppu.control = 0x19; },
     {{nmiOnVblank, "False"},
      {spriteSize, "8x8"},
      {backgroundTileset, "1"},
      {spriteTileset, "1"},
      {addressIncrease, "1"},
      {nameTable, "1"}}},
    {"StatusFlags",
     [] {
       // Each flag has its own variable, holding its bit of the status register when set.
       ppu.vblankFlag = 0x80;
       ppu.spriteZeroHit = 0;
       ppu.spriteOverflow = 0x20;
     },
     {{inVblank, "True"}, {spriteZeroHit, "False"}, {spriteOverflow, "True"}}},
    {"OamAddress0A", [] { ppu.oamAddress = 0x0A; }, {{oamAddress, "A"}}},
    {"AddressesFourDigitsEach",
     [] {
       ppu.tempAddress = 0x00A5;
       ppu.vramAddress = 0xFFFF;
     },
     {{addresses, "00A5 / FFFF"}}},
    {"FirstScrollWriteDone", [] { busWrite(0x10, 0x2005); }, {{writeToggle, "Second"}}},
    {"StatusReadAfterIt",
     [] {
       // The first write to $2005 leaves the toggle at the second; reading $2002 puts it back.
       busWrite(0x10, 0x2005);
       busRead(0x2002);
     },
     {{writeToggle, "First"}}},
    {"AddressWrittenThroughTheRegisters",
     [] {
       // The bus takes the value first, then the address. Two writes to $2006 set both addresses
       // to $3F05; the write to $2007 then moves only the current one on by 1, to $3F06.
       busWrite(0x3F, 0x2006);
       busWrite(0x05, 0x2006);
       busWrite(0x0F, 0x2007);
     },
     {{addresses, "3F05 / 3F06"}, {writeToggle, "First"}}},
};

void PrintTo(const RegisterCase& state, std::ostream* out) { *out << state.name; }

class RegisterView : public ViewerTest, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterView, DecodesEveryFieldWhenActivated) {
  HeadlessDialog& dialog = open(toolRegisterView);
  // Set after opening, so the expected texts have to come from the reread that the activation
  // causes.
  GetParam().setUp();
  dialog.deliver(DialogEvent{DialogEventKind::activated});
  for (const auto& [id, text] : GetParam().fields)
    EXPECT_EQ(dialog.text(id), text) << "field " << id;
}

INSTANTIATE_TEST_SUITE_P(States, RegisterView, ::testing::ValuesIn(registerCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RegisterViewWindow : public ViewerTest {};

TEST_F(RegisterViewWindow, ShowsItsResourceTextsUntilTheFirstRefresh) {
  HeadlessDialog& dialog = window(toolRegisterView);
  EXPECT_EQ(dialog.caption(), "Register Info");
  EXPECT_EQ(dialog.text(spriteSize), "8x16");
  EXPECT_EQ(dialog.text(addresses), "FFFF / FFFF");
  EXPECT_EQ(dialog.text(colourIntensity), "BGR");
  EXPECT_FALSE(dialog.checked(1023));
  EXPECT_TRUE(dialog.controlVisible(1023));
}

TEST_F(RegisterViewWindow, ShowsTheScenesRegistersBetweenFrames) {
  bootScene();
  HeadlessDialog& dialog = open(toolRegisterView);
  // The control and mask texts match $90 and $1E.
  const std::map<int, std::string> expected = {
      {nmiOnVblank, "True"},     {spriteSize, "8x8"},           {backgroundTileset, "1"},
      {spriteTileset, "0"},      {addressIncrease, "1"},        {nameTable, "0"},
      {colourIntensity, "___"},  {spritesVisible, "True"},      {backgroundVisible, "True"},
      {spriteClipping, "False"}, {backgroundClipping, "False"}, {monochrome, "False"},
      {inVblank, "True"},        {spriteZeroHit, "False"},      {spriteOverflow, "False"},
      {oamAddress, "0"},         {writeToggle, "First"},
  };
  for (const auto& [id, text] : expected) EXPECT_EQ(dialog.text(id), text) << "field " << id;
}

TEST_F(RegisterViewWindow, DoesNotFollowTheRegistersByItself) {
  HeadlessDialog& dialog = open(toolRegisterView);
  ppu.control = 0x80;
  dialog.deliver(DialogEvent{DialogEventKind::mouseMove});
  EXPECT_EQ(dialog.text(nmiOnVblank), "False");
  dialog.deliver(DialogEvent{DialogEventKind::deactivated});
  EXPECT_EQ(dialog.text(nmiOnVblank), "True");
}

}  // namespace
