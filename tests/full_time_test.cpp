// The full-time box over the pitch and its enlarged, red-shaded letters.
#include <gtest/gtest.h>

#include <vector>

#include "match/full_time.h"
#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "tests/match_support.h"
#include "tests/support.h"

using match_support::area;
using testing_support::VirtualRun;

namespace {

// Draws the full-time box once over a kicked-off match, then reads the screen and palette back.
// The tests check the box's rings, the letters against the small stencil they are enlarged from,
// the stencil itself and the red palette levels. SetUp must run show_full_time last, since the
// tests only look at what it left behind.
class FullTime : public testing::Test {
 protected:
  void SetUp() override {
    match_support::kicked_off_match();
    // Copied after the kick-off and before the box is drawn, so a later difference can only come
    // from show_full_time.
    palette_before = platform::screen.palette;
    show_full_time();
  }

  // The scanned stencil: columns 0 to 95 from x = 200.
  bool stencil_lit(int column, int row) {
    // The range check lets callers ask for column -1, which counts as unlit.
    return column >= 0 && column <= 95 && read_pixel(200 + column, row) == 16;
  }

  VirtualRun run;
  platform::Palette palette_before;
};

TEST_F(FullTime, FiveNestedRingsAroundABlackInterior) {
  const int colours[] = {202, 201, 208, 209};
  // The fifth ring is the black one: one more step in gives 51, 91, 149, 109, the outer edge of
  // the area checked below.
  for (int ring = 0; ring < 4; ++ring) {
    const int left = 47 + ring, top = 87 + ring, right = 153 - ring, bottom = 113 - ring;
    for (int x = left; x <= right; ++x) {
      EXPECT_EQ(read_pixel(x, top), colours[ring]) << x;
      EXPECT_EQ(read_pixel(x, bottom), colours[ring]) << x;
    }
    for (int y = top; y <= bottom; ++y) {
      EXPECT_EQ(read_pixel(left, y), colours[ring]) << y;
      EXPECT_EQ(read_pixel(right, y), colours[ring]) << y;
    }
  }
  // Above and below the letters, and beside them, the interior is black.
  for (int y = 91; y <= 109; ++y)
    for (int x = 51; x <= 149; ++x)
      if (y < 94 || y > 107 || x < 64 || x > 137) {
        EXPECT_EQ(read_pixel(x, y), 0) << x << "," << y;
      }
}

TEST_F(FullTime, EachStencilPixelBecomesARedColumnAndAGreyOne) {
  int red = 0, grey = 0;
  for (int y = 94; y <= 107; ++y)
    for (int x = 64; x <= 149; ++x) {  // to the box's inner edge
      // Rows are doubled and columns are not. Stencil column 3, row 2 gives red 83 at x = 67 and
      // grey 23 at x = 68, both on y = 98 and 99; if column 4 is lit too, x = 68 is red 84
      // instead.
      const int row = (y - 94) / 2;
      // A pixel's red column is drawn after its left neighbour's grey one.
      const int expected = stencil_lit(x - 64, row) ? 81 + row : stencil_lit(x - 65, row) ? 21 + row : 0;
      EXPECT_EQ(read_pixel(x, y), expected) << x << "," << y;
      red += expected > 80;
      grey += expected > 0 && expected < 80;
    }
  // Without these minimums an empty stencil and an empty box would agree with each other and pass.
  EXPECT_GT(red, 100);
  EXPECT_GT(grey, 20);
}

TEST_F(FullTime, TheStencilIsFullTimeInTheInvisibleColour) {
  int lit = 0;
  for (int y = 0; y <= 7; ++y)
    for (int x = 200; x <= 271; ++x) {
      const int colour = read_pixel(x, y);
      EXPECT_TRUE(colour == 0 || colour == 16) << x << "," << y;
      lit += colour == 16;
    }
  EXPECT_GT(lit, 60);
  // "FULL" and "TIME": the blank between them, column 30, is empty.
  for (int y = 0; y <= 7; ++y)
    for (int x = 232; x <= 239; ++x) EXPECT_EQ(read_pixel(x, y), 0) << x << "," << y;
}

TEST_F(FullTime, ProgramsEntries81To87AsRedLevels) {
  // The levels run from 27 to 63, the largest value six bits hold.
  for (int row = 0; row <= 6; ++row)
    EXPECT_EQ(platform::screen.palette[81 + row], (platform::Rgb6{static_cast<std::uint8_t>(27 + 6 * row), 0, 0})) << row;
  for (int index : {80, 88, 201, 202, 208, 209}) EXPECT_EQ(platform::screen.palette[index], palette_before[index]) << index;
}

TEST_F(FullTime, ASecondFullTimeDrawsTheSamePicture) {
  const auto first = area(0, 0, 319, 199);
  const auto palette = platform::screen.palette;
  show_full_time();
  EXPECT_EQ(area(0, 0, 319, 199), first);
  EXPECT_EQ(platform::screen.palette, palette);
}

}  // namespace
