/*
 * Passes the newest frame from the game thread to the window's thread through one shared copy,
 * numbered so the reader can tell whether it is new; a frame not taken in time is overwritten.
 */
#include "platform/sdl/window_link.h"

#include <cstring>

namespace platform::sdl {

void WindowLink::hand_over(const Screen& screen) {
  std::optional<FramePoint> ball;
  if (describe_game) {
    const GameView view = describe_game();
    if (std::strcmp(view.screen, "match") == 0) ball = FramePoint{view.ball_x, view.ball_y};
  }
  {
    std::lock_guard lock(frame_mutex_);
    frame_.pixels = screen.pixels;
    frame_.palette = screen.palette;
    frame_.ball = ball;
    ++frame_serial_;
  }
  // Runs after the lock is released, so the callback never holds up take_frame().
  if (on_present) on_present();
}

bool WindowLink::take_frame(Frame& frame, std::uint64_t& serial) {
  std::lock_guard lock(frame_mutex_);
  if (frame_serial_ == serial) return false;
  frame = frame_;
  serial = frame_serial_;
  return true;
}

}  // namespace platform::sdl
