// What the window draws over the game's picture: the help card (F1), the
// paused mark, a card of a few lines near the picture's foot (network play's
// messages), the short mark of a volume or mute change and the ring around
// the ball. They are painted into the window's copy of the frame after the
// palette, in the game's own font, so they scale with the picture; the game's
// screen never holds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/picture.h"
#include "platform/sdl/window_link.h"

namespace platform::sdl {

enum class Overlay { none, paused, help, card };

// The lines of a card, or those the help card adds under the keys (one, as
// the screen holds); at most 38 characters are shown of each.
using OverlayLines = std::vector<std::string>;
constexpr std::size_t overlay_columns = 38;

// The frame rectangle the overlay covers (empty for none).
PixelRect overlay_area(Overlay overlay, const OverlayLines& lines = {});

// Paints the overlay over the frame; ink and paper in the frame's format.
void paint_overlay(Overlay overlay, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper,
                   const OverlayLines& lines = {});

// The level mark: one short line in a box near the top of the picture.
PixelRect level_mark_area();
void paint_level_mark(std::string_view line, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper);

// A ring of ink with a rim of paper around the ball's pixel, which it leaves
// uncovered; cut off at the frame's edges.
PixelRect ball_ring_area(FramePoint ball);
void paint_ball_ring(FramePoint ball, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper);

}  // namespace platform::sdl
