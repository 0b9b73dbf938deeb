// Lines, box outlines and filled boxes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "tests/drawing_support.h"
#include "tests/support.h"

using testing_support::lit_pixels;
using testing_support::pixels_drawn_by;
using testing_support::Points;
using testing_support::stop_message;
using testing_support::VirtualRun;

namespace {

// Collects the lit pixels as a set, so the tests compare which pixels are drawn and not the order
// of drawing.
Points line(int x1, int y1, int x2, int y2) {
  return pixels_drawn_by([&] { draw_line(x1, y1, x2, y2, 9); });
}

}  // namespace

// Swapped ends give the same pixels, since drawing starts from the left end. In (0,0)-(10,1) the
// row changes where k/10 + 3/4 reaches 1, first at k = 3.
TEST(Line, KnownPixels) {
  VirtualRun run;
  const struct {
    int x1, y1, x2, y2;
    Points pixels;
  } cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {5, 5, 5, 5, {{5, 5}}},
      {2, 3, 2, 9, {{2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}}},
      {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {0, 4, 1, 0, {{0, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},
      {3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.x1, c.y1, c.x2, c.y2), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

// In a flat line the k-th pixel lies on row y1 + s * floor(a*k/dx + 3/4), and
// the same with x and y exchanged in a steep one; both ends are always set.
TEST(Line, ChangesRowAtThreeQuartersOfAStep) {
  VirtualRun run;
  for (int dx = -12; dx <= 12; ++dx)
    for (int dy = -12; dy <= 12; ++dy) {
      const int x1 = 50, y1 = 60, x2 = x1 + dx, y2 = y1 + dy;
      // The rule counts k from the left end, so a line given right to left is turned round first.
      // For dx = 0 the choice of end changes no pixel, as the column stays put.
      const int left = dx >= 0 ? x1 : x2, top = dx >= 0 ? y1 : y2;
      const int run_x = std::abs(dx), run_y = dx >= 0 ? dy : -dy, a = std::abs(dy), s = run_y >= 0 ? 1 : -1;
      Points expected;
      if (a < run_x) {
        // The 3/4 rule in whole numbers, multiplied through by 4 * run_x. The sign stays outside
        // because integer division truncates toward zero, which equals floor only for values that
        // aren't negative. With a = 1 and run_x = 4, k = 1 gives 16 / 16 = 1.
        for (int k = 0; k <= run_x; ++k) expected.insert({left + k, top + s * ((4 * a * k + 3 * run_x) / (4 * run_x))});
      } else {
        // Exact diagonals come here too. a is 0 only when both differences are 0, the single
        // point, which the test below keeps from dividing by zero.
        for (int k = 0; k <= a; ++k)
          expected.insert({left + (a == 0 ? 0 : (4 * run_x * k + 3 * a) / (4 * a)), top + s * k});
      }
      ASSERT_EQ(line(x1, y1, x2, y2), expected) << "dx " << dx << " dy " << dy;
      EXPECT_TRUE(expected.count({x1, y1}) && expected.count({x2, y2}));
    }
}

// The crossings are rounded to whole pixels and a new line is drawn between them, so its steps are
// counted from the cut ends. The line from -32768 to 32767 also spans a difference too large for
// 16 bits.
TEST(Line, IsCutToTheScreenAtItsEdgeCrossings) {
  VirtualRun run;
  const struct {
    int x1, y1, x2, y2;  // the line
    int cx1, cy1, cx2, cy2;  // the on-screen line it draws as
  } cases[] = {
      {-3, 0, 7, 4, 0, 1, 7, 4},               // enters at x = 0, y = 1.2
      {315, 190, 330, 210, 315, 190, 319, 195},  // leaves at x = 319, y = 195.3
      {-10, 100, 330, 100, 0, 100, 319, 100},
      {160, -50, 160, 250, 160, 0, 160, 199},
      {-32768, -32768, 32767, 32767, 0, 0, 199, 199},
      {-1, 1, 1, -1, 0, 0, 0, 0},  // grazes the corner
  };
  for (const auto& c : cases)
    EXPECT_EQ(line(c.x1, c.y1, c.x2, c.y2), line(c.cx1, c.cy1, c.cx2, c.cy2)) << c.x1 << "," << c.y1;
}

TEST(Line, MissingTheScreenDrawsNothing) {
  VirtualRun run;
  // This line's bounding box overlaps the screen, yet x + y is -2 all along it, so it passes
  // outside the corner.
  EXPECT_TRUE(line(-5, 3, 3, -5).empty());
  EXPECT_TRUE(line(-5, -5, -1, -1).empty());
  EXPECT_TRUE(line(320, 0, 400, 199).empty());
}

TEST(Line, ColoursOutsideTheIndicesStop) {
  VirtualRun run;
  // 256 and -1 are the nearest values outside 0 to 255; they must stop the program and not wrap to
  // a valid colour.
  EXPECT_EQ(stop_message([] { draw_line(0, 0, 5, 5, 256); }), "Illegal function call");
  EXPECT_EQ(stop_message([] { draw_box(0, 0, 5, 5, -1); }), "Illegal function call");
  EXPECT_EQ(stop_message([] { fill_box(0, 0, 5, 5, 300); }), "Illegal function call");
}

TEST(Box, OutlineIsTheSameWithCornersInAnyOrder) {
  VirtualRun run;
  const Points outline = pixels_drawn_by([] { draw_box(5, 2, 10, 20, 9); });
  Points expected;
  // Corners are inserted twice, which the set ignores.
  for (int x = 5; x <= 10; ++x) expected.insert({{x, 2}, {x, 20}});
  for (int y = 2; y <= 20; ++y) expected.insert({{5, y}, {10, y}});
  EXPECT_EQ(outline, expected);
  EXPECT_EQ(pixels_drawn_by([] { draw_box(10, 20, 5, 2, 9); }), outline);
  EXPECT_EQ(pixels_drawn_by([] { draw_box(5, 20, 10, 2, 9); }), outline);
}

TEST(Box, OutlineIsCutToTheScreen) {
  VirtualRun run;
  Points expected;
  // Only the right and bottom edges remain. The edges at -5 are dropped, not moved to the screen's
  // border.
  for (int i = 0; i <= 10; ++i) expected.insert({{i, 10}, {10, i}});
  EXPECT_EQ(pixels_drawn_by([] { draw_box(-5, -5, 10, 10, 9); }), expected);
}

TEST(FilledBox, IsClampedToTheScreen) {
  VirtualRun run;
  // 320 and 200 each lie one past the last column and row.
  fill_box(0, 35, 320, 200, 7);
  for (int y = 0; y < platform::screen_height; ++y) {
    int lit = 0;
    for (int x = 0; x < platform::screen_width; ++x) lit += read_pixel(x, y) == 7;
    ASSERT_EQ(lit, y >= 35 ? platform::screen_width : 0) << "row " << y;
  }
}

TEST(FilledBox, CornersInAnyOrderAndWhollyOffScreen) {
  VirtualRun run;
  Points expected;
  for (int x = 3; x <= 6; ++x)
    for (int y = 8; y <= 9; ++y) expected.insert({x, y});
  EXPECT_EQ(pixels_drawn_by([] { fill_box(6, 8, 3, 9, 9); }), expected);
  // Clamping the corners alone would turn this box into a strip at column 319, and the next one
  // into a strip at column 0, so a box wholly outside has to be rejected.
  EXPECT_TRUE(pixels_drawn_by([] { fill_box(400, 10, 500, 20, 9); }).empty());
  EXPECT_TRUE(pixels_drawn_by([] { fill_box(-20, -20, -1, 100, 9); }).empty());
}
