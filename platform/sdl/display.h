// Opening SDL's video for the window, or saying in one line why it cannot be.
#pragma once

#include <string>

namespace platform::sdl {

// Initialises SDL's video; returns why no display can be used, or nothing.
// SDL's own fallback to its offscreen driver counts as no display unless
// SDL_VIDEODRIVER asks for a driver by name.
std::string open_display();

}  // namespace platform::sdl
