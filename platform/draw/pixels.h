// Pixel writes shared by the drawing services, on top of the access in
// screen.h. Not services: callers count their own call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"

namespace platform {

inline void plot_if_on_screen(long long x, long long y, std::uint8_t colour) {
  if (on_screen(x, y)) write_pixel(pixel_at(static_cast<int>(x), static_cast<int>(y)), colour);
}

// `count` pixels from `first` on, in the same colour.
inline void fill_pixels(std::uint8_t* first, std::size_t count, std::uint8_t colour) {
  std::uint8_t* const end = first + count;
  first = std::find_if(first, end, [colour](std::uint8_t pixel) { return pixel != colour; });
  if (first == end) return;
  std::fill(first, end, colour);
  ++screen.changes;
}

// `count` pixels from `first` on, from `colours`, which must not overlap them.
inline void copy_pixels(std::uint8_t* first, const void* colours, std::size_t count) {
  if (std::memcmp(first, colours, count) == 0) return;
  std::memcpy(first, colours, count);
  ++screen.changes;
}

}  // namespace platform
