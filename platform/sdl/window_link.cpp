#include "platform/sdl/window_link.h"

namespace platform::sdl {

void WindowLink::hand_over(const Screen& screen) {
  {
    std::lock_guard lock(frame_mutex_);
    frame_.pixels = screen.pixels;
    frame_.palette = screen.palette;
    ++frame_serial_;
  }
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
