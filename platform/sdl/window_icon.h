// The window's icon: the game's own pixels, cut from one of its screens when
// the game is built (tools/make_icons.cpp), the same as the desktop's icons.
#pragma once

#include <cstdint>

namespace platform::sdl {

struct WindowIcon {
  int side;                     // square
  const std::uint32_t* pixels;  // side * side ARGB words, row by row
};

extern const WindowIcon window_icon;

}  // namespace platform::sdl
