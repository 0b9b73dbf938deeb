// The game's window: shows frames through the picture pipeline (picture.h)
// by drawing straight into the window's own pixels, and only the parts that
// changed. SDL's renderers are not used: with no GPU they cost a hundred
// megabytes and a good part of a core for the same picture.
//
// Lives on the main thread, like every SDL video call.
#pragma once

#include <SDL.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/sdl/picture.h"
#include "platform/sdl/real_host.h"

namespace platform::sdl {

// Why no window could be opened.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest multiple of 320 x 240 that fits the usable desktop (at least
// one).
int default_window_scale(int desktop_width, int desktop_height);

class Window {
 public:
  // Shown at once, black; throws WindowError. The size is N times 320 x 240,
  // at most what fits the desktop (the largest that does when none is asked).
  Window(const char* title, std::optional<int> scale, bool fullscreen);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a frame; draws only what differs from the one shown before.
  void show(const Frame& frame);
  void handle(const SDL_WindowEvent& event);
  void toggle_fullscreen();

 private:
  bool attach_surface();
  void redraw_all();
  // Scales the parts into the window's pixels; returns where they landed.
  std::vector<SDL_Rect> draw(const std::vector<PixelRect>& parts);
  ColourTable colour_table(const Palette& palette) const;

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's own, owned by SDL
  SDL_Surface* staging_ = nullptr;  // 32-bit stand-in for a window of another pixel format
  PixelRect area_;
  std::optional<Scaler> scaler_;
  bool minimised_ = false;
  bool stale_ = false;  // changed while minimised

  Frame shown_;
  ColourTable colours_{};
  RgbFrame rgb_{};
};

}  // namespace platform::sdl
