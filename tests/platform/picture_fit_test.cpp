// Where the picture goes in a window of any size: whole scales, centred.
#include "platform/picture_fit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  int areaWidth, areaHeight, pictureHeight;
  Rect expected;
};

TEST(PictureFit, LargestWholeScaleCentredOnBlack) {
  const FitCase cases[] = {
      // The Video Size windows: the picture fills them exactly.
      {256, 224, 224, {0, 0, 256, 224}},
      {512, 448, 224, {0, 0, 512, 448}},
      {768, 720, 240, {0, 0, 768, 720}},
      // Wider than the scale needs: bars left and right.
      {1000, 448, 224, {244, 0, 756, 448}},
      // Taller: bars above and below.
      {512, 1000, 224, {0, 276, 512, 724}},
      // Between two scales: the smaller one, bars all round.
      {700, 500, 224, {94, 26, 606, 474}},
      // A 1920 x 1080 screen: 4 x 224 = 896 high, 4 x 256 = 1024 wide.
      {1920, 1080, 224, {448, 92, 1472, 988}},
      {1920, 1080, 240, {448, 60, 1472, 1020}},
      // Odd leftovers put the extra pixel on the right and bottom.
      {257, 225, 224, {0, 0, 256, 224}},
      // Smaller than the picture: shrunk, its shape kept.
      {128, 224, 224, {0, 56, 128, 168}},
      {256, 112, 224, {64, 0, 192, 112}},
      // Nothing to show in.
      {0, 224, 224, {}},
      {256, -5, 224, {}},
  };
  for (const FitCase& c : cases) {
    const Rect fit = fitPicture(c.areaWidth, c.areaHeight, 256, c.pictureHeight);
    SCOPED_TRACE(std::to_string(c.areaWidth) + "x" + std::to_string(c.areaHeight));
    EXPECT_EQ(fit.left, c.expected.left);
    EXPECT_EQ(fit.top, c.expected.top);
    EXPECT_EQ(fit.right, c.expected.right);
    EXPECT_EQ(fit.bottom, c.expected.bottom);
  }
}

}  // namespace
