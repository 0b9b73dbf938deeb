// The game's window: shows frames through the picture pipeline (picture.h)
// by drawing straight into the window's own pixels, and only the parts that
// changed. SDL's renderers are not used: with no GPU they cost a hundred
// megabytes and a good part of a core for the same picture.
//
// Lives on the main thread, like every SDL video call.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl/overlay.h"
#include "platform/sdl/picture.h"
#include "platform/sdl/real_host.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/x11_state.h"

namespace platform::sdl {

// Why no window could be opened.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest multiple of 320 x 240 that fits the usable desktop (at least
// one).
int default_window_scale(int desktop_width, int desktop_height);

struct WindowSize {
  int width = 0, height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// 320 x 240 times the scale; on a desktop smaller than 320 x 240 the largest
// 4:3 size that fits it.
WindowSize window_size(int scale, int desktop_width, int desktop_height);

// The smallest the window may be made: a quarter of 320 x 240, or less on a
// desktop smaller than that.
WindowSize smallest_window_size(int desktop_width, int desktop_height);

class Window {
 public:
  // Shown at once, black; throws WindowError. The window has the settings'
  // size, at most what fits the desktop's usable area with the window's
  // frame; with no size kept, the largest multiple of 320 x 240 that fits.
  Window(const char* title, const Settings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a frame; draws only what differs from the one shown before.
  void show(const Frame& frame);
  void handle(const SDL_WindowEvent& event);
  // Takes a new window size, once the events waiting have been handled: a
  // burst of resizes is drawn once, at its last size.
  void catch_up();
  void toggle_fullscreen();
  bool fullscreen() const;
  // The size of the window's inside.
  void size(int& width, int& height) const;
  // The X connection the window's events come on; nothing on another driver.
  std::optional<XConnection> x_connection() const { return XConnection::of(window_); }

  // Draws the overlay over the picture (or takes it away).
  void set_overlay(Overlay overlay);
  // Rings the ball over the picture, in a match, or stops.
  void set_ball_ring(bool shown);
  // Shows a line of the sound's level over the picture until the moment.
  void show_level_mark(std::string line, std::chrono::steady_clock::time_point until);
  // When the level mark is to go; nothing while none shows.
  std::optional<std::chrono::steady_clock::time_point> level_mark_end() const;
  // Takes the level mark away once its time has come.
  void end_level_mark(std::chrono::steady_clock::time_point now);
  // The game's frame last shown, without any overlay.
  const Frame& shown() const { return shown_; }

 private:
  // Shrinks the window when it and its frame do not fit the usable area.
  void fit_desktop(const SDL_Rect& usable);
  void cover_display(bool cover);
  bool attach_surface();
  void redraw_all();
  // Converts the parts of the frame through the colours, with the overlay
  // over them; the parts to draw.
  std::vector<PixelRect> compose(std::vector<PixelRect> parts);
  // Draws the parts of the frame (composed) into the window at once.
  void draw_now(const std::vector<PixelRect>& parts);
  // The ring's place on this frame, when it is shown.
  std::optional<FramePoint> ringed_ball(const Frame& frame) const;
  // Scales the parts into the window's pixels; returns where they landed.
  std::vector<SDL_Rect> draw(const std::vector<PixelRect>& parts);
  ColourTable colour_table(const Palette& palette) const;

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's own, owned by SDL
  SDL_Surface* staging_ = nullptr;  // 32-bit stand-in for a window of another pixel format
  PixelRect area_;
  std::optional<Scaler> scaler_;
  Overlay overlay_ = Overlay::none;
  bool ball_ring_ = false;
  std::string level_line_;  // empty: no level mark
  std::chrono::steady_clock::time_point level_mark_until_;
  // With no window manager, full screen is the window moved and sized over
  // the display, and back to where it was.
  bool covering_display_ = false;
  SDL_Rect windowed_{};
  bool minimised_ = false;
  bool stale_ = false;  // changed while minimised
  bool resized_ = false;  // a new size not yet taken

  Frame shown_;
  ColourTable colours_{};
  RgbFrame rgb_{};
};

}  // namespace platform::sdl
