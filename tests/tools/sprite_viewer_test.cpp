// The sprite viewer: the list of the 64 sprites, refilled when the window is
// shown or hidden, and the chosen sprite's four bytes.
#include "tools/sprite_viewer.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "tests/tools/viewer_fixture.h"

namespace {

using namespace spriteViewer;

class SpriteViewer : public ViewerTest {};

TEST_F(SpriteViewer, ListsTheSixtyFourSpritesWithNoneChosen) {
  HeadlessDialog& dialog = open(toolSpriteViewer);
  EXPECT_EQ(dialog.caption(), "Sprite Viewer");
  ASSERT_EQ(dialog.listCount(spriteList), 64);
  EXPECT_EQ(dialog.listItemText(spriteList, 0), "0");
  EXPECT_EQ(dialog.listItemText(spriteList, 63), "63");
  EXPECT_EQ(dialog.listSelection(spriteList), -1);
}

TEST_F(SpriteViewer, ShowsTheChosenSpritesBytesInHexadecimal) {
  bootScene();
  HeadlessDialog& dialog = open(toolSpriteViewer);
  dialog.select(spriteList, 5);
  EXPECT_EQ(dialog.text(yEdit), "20");
  EXPECT_EQ(dialog.text(tileEdit), "1");
  EXPECT_EQ(dialog.text(attributesEdit), "43");
  EXPECT_EQ(dialog.text(xEdit), "F8");
}

TEST_F(SpriteViewer, HidingEmptiesTheChoiceButTheFieldsKeepTheirBytes) {
  bootScene();
  HeadlessDialog& dialog = open(toolSpriteViewer);
  dialog.select(spriteList, 5);
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.listSelection(spriteList), -1);
  EXPECT_EQ(dialog.listCount(spriteList), 64);
  open(toolSpriteViewer);
  EXPECT_EQ(dialog.listSelection(spriteList), -1);
  EXPECT_EQ(dialog.listCount(spriteList), 64);
  EXPECT_EQ(dialog.text(xEdit), "F8");
}

}  // namespace
