// What the X server and its window manager say of a window, where SDL's own
// flags do not follow them: whether a window manager runs at all, and whether
// it shows the window in full screen (it may have put it there itself).
// Nothing on another video driver.
#pragma once

#include <SDL.h>

#include <optional>

namespace platform::sdl {

std::optional<bool> window_manager_runs(SDL_Window* window);

std::optional<bool> window_manager_fullscreen(SDL_Window* window);

}  // namespace platform::sdl
