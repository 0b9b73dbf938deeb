// Pixel access shared by the drawing services. Not a service: callers count
// their own call and bump screen.changes once per call.
#pragma once

#include <cstdint>

#include "platform/frame_buffer.h"
#include "platform/screen.h"

namespace platform {

inline bool on_screen(long long x, long long y) {
  return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

inline std::uint8_t& pixel_at(int x, int y) { return screen.pixels[static_cast<std::size_t>(y * screen_width + x)]; }

inline void plot_if_on_screen(long long x, long long y, std::uint8_t colour) {
  if (on_screen(x, y)) pixel_at(static_cast<int>(x), static_cast<int>(y)) = colour;
}

// A colour argument: an index 0..255, "Illegal function call" otherwise.
std::uint8_t colour_index(Whole colour);

}  // namespace platform
