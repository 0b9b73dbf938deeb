// What the window draws over the game's picture: the help card (F1) and the
// paused mark. They are painted into the window's copy of the frame after the
// palette, in the game's own font, so they scale with the picture; the game's
// screen never holds them.
#pragma once

#include <cstdint>

#include "platform/sdl/picture.h"

namespace platform::sdl {

enum class Overlay { none, paused, help };

// The frame rectangle the overlay covers (empty for none).
PixelRect overlay_area(Overlay overlay);

// Paints the overlay over the frame; ink and paper in the frame's format.
void paint_overlay(Overlay overlay, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper);

}  // namespace platform::sdl
