// What the X server and its window manager say of a window, where SDL's own
// flags do not follow them: whether a window manager runs at all, and whether
// it shows the window in full screen (it may have put it there itself); and
// the connection's descriptor, for a wait of the program's own. Nothing on
// another video driver.
#pragma once

#include <SDL.h>

#include <optional>

struct _XDisplay;  // Xlib's Display

namespace platform::sdl {

std::optional<bool> window_manager_runs(SDL_Window* window);

std::optional<bool> window_manager_fullscreen(SDL_Window* window);

// The X connection SDL reads the window's events from.
class XConnection {
 public:
  static std::optional<XConnection> of(SDL_Window* window);

  int descriptor() const;
  // True when events have come that SDL has not taken yet: read from the
  // connection already, or waiting on it.
  bool events_waiting() const;

 private:
  explicit XConnection(_XDisplay* display) : display_(display) {}
  _XDisplay* display_;
};

}  // namespace platform::sdl
