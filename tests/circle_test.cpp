// Circles and ellipses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/screen.h"
#include "tests/drawing_support.h"
#include "tests/support.h"

using testing_support::pixels_drawn_by;
using testing_support::Points;
using testing_support::stop_message;
using testing_support::VirtualRun;

TEST(Circle, KnownPoints) {
  VirtualRun run;
  EXPECT_EQ(pixels_drawn_by([] { draw_circle(100, 100, 1, 9); }),
            (Points{{99, 100}, {101, 100}, {100, 99}, {100, 101}}));
  EXPECT_EQ(pixels_drawn_by([] { draw_circle(100, 100, 0, 9); }), (Points{{100, 100}}));
  // The aspect of 0.8 flattens the circle: it reaches 3 pixels to each side but only 2 above and
  // below.
  EXPECT_EQ(pixels_drawn_by([] { draw_circle(105, 115, 3, 9, 0.8f); }),
            (Points{{102, 115}, {108, 115}, {102, 114}, {108, 114}, {102, 116}, {108, 116},
                    {104, 113}, {106, 113}, {104, 117}, {106, 117}, {103, 113}, {107, 113},
                    {103, 117}, {107, 117}, {105, 113}, {105, 117}}));
}

// With the default aspect the circle is r pixels wide and
// floor((213 r + 128) / 256) pixels high on each side of the centre.
TEST(Circle, ExtentFollowsTheAspect) {
  VirtualRun run;
  // Halves round to even, so a radius of 12.5 becomes 12, and (213 * 12 + 128) / 256 gives a half
  // height of 10. Up to an aspect of 1 the radius is the half width. Above 1 it is the half height
  // and the width shrinks instead: 20 / 1.25 = 16.
  const struct {
    float radius;
    float aspect;  // 0 for the default
    int half_width, half_height;
  } cases[] = {{10, 0, 10, 8}, {40, 0, 40, 33}, {12.5f, 0, 12, 10}, {10, 1.0f, 10, 10},
               {10, 0.7f, 10, 7}, {10, 2.0f, 5, 10}, {20, 1.25f, 16, 20}};
  for (const auto& c : cases) {
    const Points points = pixels_drawn_by([&] {
      if (c.aspect == 0)
        draw_circle(160, 100, c.radius, 9);
      else
        draw_circle(160, 100, c.radius, 9, c.aspect);
    });
    // The pixel farthest from the centre in each direction gives the extents, whichever side of
    // the centre it is on.
    int max_dx = 0, max_dy = 0;
    for (const auto& [x, y] : points) {
      max_dx = std::max(max_dx, std::abs(x - 160));
      max_dy = std::max(max_dy, std::abs(y - 100));
    }
    EXPECT_EQ(max_dx, c.half_width) << c.radius << " aspect " << c.aspect;
    EXPECT_EQ(max_dy, c.half_height) << c.radius << " aspect " << c.aspect;
  }
}

TEST(Circle, PointsOffTheScreenAreSkipped) {
  VirtualRun run;
  // With the centre in the screen's corner only a quarter of the circle shows; (4, 3) lies exactly
  // 5 from the centre.
  const Points points = pixels_drawn_by([] { draw_circle(0, 0, 5, 9, 1.0f); });
  EXPECT_TRUE(points.count({5, 0}) && points.count({0, 5}) && points.count({4, 3}));
  for (const auto& [x, y] : points) EXPECT_TRUE(x >= 0 && y >= 0);
  // The largest radius accepted puts the whole outline off the screen, which draws nothing and
  // does not stop.
  EXPECT_EQ(pixels_drawn_by([] { draw_circle(160, 100, 32767, 9); }).size(), 0u);
}

TEST(Circle, BadRadiiStop) {
  VirtualRun run;
  EXPECT_EQ(stop_message([] { draw_circle(10, 10, -1, 9); }), "Illegal function call");
  // 32768 is one past the 16-bit range, so it is refused as a number before it can count as a bad
  // radius.
  EXPECT_EQ(stop_message([] { draw_circle(10, 10, 32768, 9); }), "Overflow");
  // The radius is good here; the colour, one past 255, is what stops it.
  EXPECT_EQ(stop_message([] { draw_circle(10, 10, 2, 256); }), "Illegal function call");
  EXPECT_EQ(stop_message([] { draw_circle(10, 10, -0.4f, 9); }), "");  // rounds to 0
}
