// What the window paints over the game's picture: the help card (with the
// lines network play adds), the paused mark and network play's cards, each
// only within its own area, in its two colours.
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/overlay.h"

using platform::sdl::Overlay;
using platform::sdl::overlay_area;
using platform::sdl::paint_overlay;

TEST(Overlay, EachIsPaintedWithinItsAreaAndNoneChangesNothing) {
  constexpr std::uint32_t picture = 0x123456, ink = 0xffffff, paper = 0x000000;
  const platform::sdl::OverlayLines invite = {"Friend  turfwick --join", "  192.168.100.200:65535/ABCDE-FGHJK"};
  const platform::sdl::OverlayLines waiting = {"WAITING FOR YOUR FRIEND", "THEY JOIN WITH",
                                            "192.168.100.200:65535/ABCDE-FGHJK/AND-MORE-THAN-FITS-IN"};
  const std::pair<Overlay, platform::sdl::OverlayLines> overlays[] = {
      {Overlay::none, {}}, {Overlay::paused, {}}, {Overlay::help, {}}, {Overlay::help, invite}, {Overlay::card, waiting}};
  for (const auto& [overlay, lines] : overlays) {
    platform::sdl::RgbFrame rgb;
    rgb.fill(picture);
    paint_overlay(overlay, rgb, ink, paper, lines);
    const platform::sdl::PixelRect area = overlay_area(overlay, lines);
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
  // Network play's cards stand near the foot, on the screen, and none
  // without lines.
  const auto message = overlay_area(Overlay::card, {"PLAYER 2 HAS GONE"});
  EXPECT_GE(message.y, platform::screen_height / 2);
  EXPECT_LE(message.y + message.height, platform::screen_height);
  EXPECT_EQ(overlay_area(Overlay::card, {}).width, 0);
  const auto longer = overlay_area(Overlay::help, {"a", "b"});
  EXPECT_GE(longer.y, 0);
  EXPECT_LE(longer.y + longer.height, platform::screen_height);
}
