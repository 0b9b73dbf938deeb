// A 320 x 200 frame as an 8-bit indexed PNG whose PLTE is the palette, each
// 6-bit component shown as the window shows it (display_colour.h): the
// runner's snapshots and the window's screenshots alike.
#pragma once

#include <optional>
#include <string>

#include "platform/frame/frame_buffer.h"

namespace platform {

// The file's bytes, or nothing when libpng fails.
std::optional<std::string> indexed_png(const decltype(Screen::pixels)& pixels, const Palette& palette);

}  // namespace platform
