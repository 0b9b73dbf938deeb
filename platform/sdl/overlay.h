// What the window draws over the game's picture: the help card (F1), the
// paused mark, the short mark of a volume or mute change and the ring around
// the ball. They are painted into the window's copy of the frame after the
// palette, in the game's own font, so they scale with the picture; the game's
// screen never holds them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/sdl/picture.h"
#include "platform/sdl/window_link.h"

namespace platform::sdl {

enum class Overlay { none, paused, help };

// The frame rectangle the overlay covers (empty for none).
PixelRect overlay_area(Overlay overlay);

// Paints the overlay over the frame; ink and paper in the frame's format.
void paint_overlay(Overlay overlay, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper);

// The level mark: one short line in a box near the top of the picture.
PixelRect level_mark_area();
void paint_level_mark(std::string_view line, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper);

// A ring of ink with a rim of paper around the ball's pixel, which it leaves
// uncovered; cut off at the frame's edges.
PixelRect ball_ring_area(FramePoint ball);
void paint_ball_ring(FramePoint ball, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper);

}  // namespace platform::sdl
