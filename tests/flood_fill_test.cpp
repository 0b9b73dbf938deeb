// Area fill.
#include <gtest/gtest.h>

#include <queue>
#include <random>

#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "tests/drawing_support.h"
#include "tests/support.h"

using testing_support::lit_pixels;
using testing_support::Point;
using testing_support::Points;
using testing_support::VirtualRun;

namespace {

// Pixels of the rectangle, edges included.
Points rectangle(int left, int top, int right, int bottom) {
  Points points;
  for (int x = left; x <= right; ++x)
    for (int y = top; y <= bottom; ++y) points.insert({x, y});
  return points;
}

Points pixels_of(int colour) {
  Points points;
  for (int y = 0; y < platform::screen_height; ++y)
    for (int x = 0; x < platform::screen_width; ++x)
      if (read_pixel(x, y) == colour) points.insert({x, y});
  return points;
}

// The pixels reachable from the start through horizontal and vertical steps
// between pixels that are not of the border colour.
Points reachable(Point start, int border) {
  Points seen{start};
  std::queue<Point> next;
  next.push(start);
  while (!next.empty()) {
    const auto [x, y] = next.front();
    next.pop();
    for (const Point& step : {Point{x - 1, y}, Point{x + 1, y}, Point{x, y - 1}, Point{x, y + 1}}) {
      const int colour = read_pixel(step.first, step.second);
      if (colour >= 0 && colour != border && seen.insert(step).second) next.push(step);
    }
  }
  return seen;
}

// Scatters border pixels over the screen at the given density.
void scatter(unsigned seed, int colour, double density) {
  std::mt19937 random(seed);
  std::bernoulli_distribution place(density);
  for (int y = 0; y < platform::screen_height; ++y)
    for (int x = 0; x < platform::screen_width; ++x) platform::screen.pixels[static_cast<std::size_t>(y * platform::screen_width + x)] = place(random) ? colour : 0;
}

}  // namespace

TEST(FloodFill, StartOnTheBorderOrOffTheScreenDoesNothing) {
  VirtualRun run;
  draw_box(10, 10, 30, 20, 15);
  const Points outline = lit_pixels();
  flood_fill(10, 15, 15);
  flood_fill(10, 15, 2, 15);
  flood_fill(-1, 0, 2);
  flood_fill(320, 5, 2);
  flood_fill(5, 200, 2, 15);
  EXPECT_EQ(lit_pixels(), outline);
}

TEST(FloodFill, FillsTheInsideOfAnOutlineInTheFillColour) {
  VirtualRun run;
  draw_box(10, 10, 30, 20, 15);
  flood_fill(20, 15, 15);
  EXPECT_EQ(pixels_of(15), rectangle(10, 10, 30, 20));
}

TEST(FloodFill, StopsAtADistinctBorderColourAndOverwritesOtherColours) {
  VirtualRun run;
  draw_circle(160, 100, 40, 24, 1.0f);
  draw_line(150, 95, 170, 105, 9);  // inside: not a border, so filled over
  const Points border = pixels_of(24);
  const Points inside = reachable({160, 100}, 24);
  flood_fill(160, 100, 7, 24);
  EXPECT_EQ(pixels_of(7), inside);
  EXPECT_EQ(pixels_of(24), border);
  EXPECT_EQ(read_pixel(0, 0), 0);
}

TEST(FloodFill, ABlankScreenFillsToItsEdges) {
  VirtualRun run;
  flood_fill(160, 100, 4);
  EXPECT_EQ(pixels_of(4).size(), static_cast<std::size_t>(platform::screen_width * platform::screen_height));
}

// Scattered border pixels make areas with every kind of corner and overhang.
TEST(FloodFill, ReachesEveryConnectedPixelOfAFreshArea) {
  VirtualRun run;
  const Point start{160, 100};
  for (unsigned seed = 1; seed <= 6; ++seed)
    for (const bool distinct_border : {false, true}) {
      const int fill = 44, border = distinct_border ? 15 : fill;
      scatter(seed, border, 0.35);
      fill_box(start.first - 2, start.second - 2, start.first + 2, start.second + 2, 0);
      Points expected = reachable(start, border);
      ASSERT_GT(expected.size(), 5000u) << "seed " << seed;
      expected.merge(pixels_of(fill));
      if (distinct_border)
        flood_fill(start.first, start.second, fill, border);
      else
        flood_fill(start.first, start.second, fill);
      ASSERT_EQ(pixels_of(fill), expected) << "seed " << seed << (distinct_border ? " with a border" : "");
    }
}

// A run already in the fill colour is not followed: the fill stops at a band
// that was filled before.
TEST(FloodFill, DoesNotPassThroughARunThatAlreadyHadTheFillColour) {
  VirtualRun run;
  draw_box(10, 10, 30, 30, 15);
  draw_line(11, 20, 29, 20, 7);
  flood_fill(20, 15, 7, 15);
  EXPECT_EQ(pixels_of(7), rectangle(11, 11, 29, 20));
  EXPECT_EQ(read_pixel(20, 25), 0);
}
