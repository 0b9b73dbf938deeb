// What the window paints over the game's picture: the help card and the
// paused mark, each only within its own area, in its two colours.
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/overlay.h"

using platform::sdl::Overlay;
using platform::sdl::overlay_area;
using platform::sdl::paint_overlay;

TEST(Overlay, EachIsPaintedWithinItsAreaAndNoneChangesNothing) {
  constexpr std::uint32_t picture = 0x123456, ink = 0xffffff, paper = 0x000000;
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
  EXPECT_TRUE(card.x <= mark.x && mark.x + mark.width <= card.x + card.width && card.y <= mark.y &&
              mark.y + mark.height <= card.y + card.height);
}
