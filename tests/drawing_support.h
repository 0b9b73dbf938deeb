// Helpers for the drawing tests: which pixels a picture set, and stops.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/frame/frame_buffer.h"
#include "platform/host.h"

namespace testing_support {

using Point = std::pair<int, int>;
using Points = std::set<Point>;

// Every pixel that is not colour 0.
inline Points lit_pixels() {
  Points points;
  for (int y = 0; y < platform::screen_height; ++y)
    for (int x = 0; x < platform::screen_width; ++x)
      if (platform::screen.pixels[static_cast<std::size_t>(y * platform::screen_width + x)] != 0) points.insert({x, y});
  return points;
}

// The pixels one drawing sets on a cleared screen.
inline Points pixels_drawn_by(const std::function<void()>& draw) {
  platform::screen.pixels.fill(0);
  draw();
  return lit_pixels();
}

// The message the service stopped with, or "" when it returned.
inline std::string stop_message(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::ProgramEnd& end) {
    return end.message;
  }
  return "";
}

}  // namespace testing_support
