// What the window paints over the game's picture: the help card, the paused
// mark, the level mark and the ball's ring, each only within its own area, in
// its two colours.
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/overlay.h"

using platform::sdl::FramePoint;
using platform::sdl::Overlay;
using platform::sdl::overlay_area;
using platform::sdl::paint_overlay;

namespace {

// Each test fills a frame with one picture colour, has a paint function draw on it in ink and
// paper, and holds the result against the rectangle the matching area function gives. The three
// colours differ, so a pixel's value alone tells whether it was painted and with which colour.
// painted_within does the scan for the level mark and the ring; the last test does its own and
// stops at the first stray pixel.
constexpr std::uint32_t picture = 0x123456, ink = 0xffffff, paper = 0x000000;

std::uint32_t at(const platform::sdl::RgbFrame& rgb, int x, int y) {
  return rgb[static_cast<std::size_t>(y) * platform::screen_width + x];
}

// The colours painted inside the area; nothing outside it is changed.
std::set<std::uint32_t> painted_within(const platform::sdl::RgbFrame& rgb, const platform::sdl::PixelRect& area) {
  std::set<std::uint32_t> inside;
  for (int y = 0; y < platform::screen_height; ++y)
    for (int x = 0; x < platform::screen_width; ++x) {
      // The far edges are exclusive: x = 95 with width 11 covers 95 to 105. An area of width 0
      // holds no pixel, so the whole frame must then be unchanged.
      const bool within = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      if (within) {
        inside.insert(at(rgb, x, y));
      } else {
        // EXPECT, since a fatal ASSERT needs a function returning void.
        EXPECT_EQ(at(rgb, x, y), picture) << x << ", " << y;
      }
    }
  return inside;
}

}  // namespace

TEST(Overlay, TheLevelMarkLiesWithinItsAreaOnTheScreen) {
  platform::sdl::RgbFrame rgb;
  rgb.fill(picture);
  platform::sdl::paint_level_mark("VOLUME 100% MUTED", rgb, ink, paper);
  const auto area = platform::sdl::level_mark_area();
  // The picture's colour is missing from the set, so the mark has to cover its whole area.
  EXPECT_EQ(painted_within(rgb, area), (std::set<std::uint32_t>{ink, paper}));
  EXPECT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.width <= platform::screen_width);
}

TEST(Overlay, TheRingLeavesTheBallAndItsNeighboursAndStopsAtTheEdges) {
  // The area reaches five pixels from the ball each way, cut at the screen's edges: 100 gives 95
  // to 105, 11 wide; 0 gives 0 to 5, 6 wide; 319 gives 314 to 319. A ball at x = -20 reaches only
  // -15, so its area is empty.
  const struct {
    FramePoint ball;
    platform::sdl::PixelRect area;
  } cases[] = {
      {{100, 100}, {95, 95, 11, 11}},
      {{0, 0}, {0, 0, 6, 6}},
      {{319, 199}, {314, 194, 6, 6}},
      {{-20, 50}, {}},
  };
  for (const auto& c : cases) {
    platform::sdl::RgbFrame rgb;
    rgb.fill(picture);
    platform::sdl::paint_ball_ring(c.ball, rgb, ink, paper);
    EXPECT_EQ(platform::sdl::ball_ring_area(c.ball), c.area) << c.ball.x << ", " << c.ball.y;
    const auto inside = painted_within(rgb, c.area);
    // The scan has already shown that nothing was painted; the set is empty here and could not
    // match the three colours below.
    if (c.area.width == 0) continue;
    EXPECT_EQ(inside, (std::set<std::uint32_t>{picture, ink, paper}));
    // The ball and the grid's lines next to it stay the game's own.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = c.ball.x + dx, y = c.ball.y + dy;
        // Without this test a corner ball would read wrong pixels: x = -1 in row 1 is index 319,
        // the end of row 0.
        if (x >= 0 && y >= 0 && x < platform::screen_width && y < platform::screen_height) {
          EXPECT_EQ(at(rgb, x, y), picture);
        }
      }
  }
  // Four pixels away, the ring; six away, the picture.
  platform::sdl::RgbFrame rgb;
  rgb.fill(picture);
  platform::sdl::paint_ball_ring({100, 100}, rgb, ink, paper);
  EXPECT_EQ(at(rgb, 104, 100), ink);
  EXPECT_EQ(at(rgb, 100, 95), paper);
  EXPECT_EQ(at(rgb, 106, 100), picture);
}

TEST(Overlay, EachIsPaintedWithinItsAreaAndNoneChangesNothing) {
  for (const Overlay overlay : {Overlay::none, Overlay::paused, Overlay::help}) {
    platform::sdl::RgbFrame rgb;
    rgb.fill(picture);
    paint_overlay(overlay, rgb, ink, paper);
    const platform::sdl::PixelRect area = overlay_area(overlay);
    std::set<std::uint32_t> inside;
    for (int y = 0; y < platform::screen_height; ++y) {
      for (int x = 0; x < platform::screen_width; ++x) {
        const std::uint32_t pixel = rgb[static_cast<std::size_t>(y) * platform::screen_width + x];
        const bool within = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
        if (within) {
          inside.insert(pixel);
        } else {
          ASSERT_EQ(pixel, picture) << x << ", " << y;
        }
      }
    }
    // With no overlay there are no colours to expect, and only the check outside the area applies.
    if (overlay != Overlay::none) {
      EXPECT_EQ(inside, (std::set<std::uint32_t>{ink, paper}));
    }
  }
  // Both lie on the screen, and the card covers the mark's place.
  const auto card = overlay_area(Overlay::help), mark = overlay_area(Overlay::paused);
  EXPECT_GE(card.x, 0);
  EXPECT_GE(card.y, 0);
  EXPECT_LE(card.x + card.width, platform::screen_width);
  EXPECT_LE(card.y + card.height, platform::screen_height);
  // The mark needs no screen check of its own: lying inside the card, it shares the card's bounds.
  EXPECT_TRUE(card.x <= mark.x && mark.x + mark.width <= card.x + card.width && card.y <= mark.y &&
              mark.y + mark.height <= card.y + card.height);
}
