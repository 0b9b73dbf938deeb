// The picture pipeline from the game's screen to the window:
//
//   8-bit frame --palette--> 32-bit frame (320 x 200, in the window's pixel
//   format) --integer pre-scale, nearest neighbour--> k-times picture
//   --smooth (bilinear) scale--> the picture area of the window.
//
// The picture area is the largest 4:3 rectangle centred in the window: the
// original display showed 320 x 200 at 4:3, each pixel 1.2 times as tall as
// wide. The pre-scale factor of each axis is the smallest that reaches the
// area's size, so the smooth scale never enlarges: a pixel edge is blended
// over at most one window pixel, no pixel is blurred and no row is uneven.
// Along an axis that the area fills an exact multiple of (across at 960 x 720,
// both ways at 1600 x 1200) the smooth scale is the identity: pure nearest
// neighbour.
//
// The pre-scaled picture is never built: each window pixel's two source
// columns, two source rows and their weights are worked out once per window
// size, and a window pixel depends on nothing else. So a changed rectangle of
// the frame is redrawn on its own, with exactly the pixels a full redraw
// would give.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/frame/frame_buffer.h"

namespace platform::sdl {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The letterboxed 4:3 picture area of a window of this size.
PixelRect picture_area(int window_width, int window_height);

// One window pixel along one axis: a blend of two source pixels, the second
// weighted weight/256.
struct Tap {
  int first = 0, second = 0, weight = 0;
  friend bool operator==(const Tap&, const Tap&) = default;
};
std::vector<Tap> axis_taps(int source_size, int output_size);

// The pixels of the frame's colour indices through a colour table.
using ColourTable = std::array<std::uint32_t, 256>;
using RgbFrame = std::array<std::uint32_t, screen_width * screen_height>;
void convert_frame(const decltype(Screen::pixels)& pixels, const ColourTable& colours, const PixelRect& part,
                   RgbFrame& rgb);

// The rectangles of the frame that differ, in tiles, joined where they touch.
std::vector<PixelRect> changed_parts(const decltype(Screen::pixels)& before, const decltype(Screen::pixels)& after);

// Scales the 32-bit frame into a picture area of a given size.
class Scaler {
 public:
  Scaler(int area_width, int area_height);

  // The area pixels that depend on a part of the frame.
  PixelRect area_part(const PixelRect& frame_part) const;

  // Draws a part of the area (from area_part) into the target, whose first
  // pixel is the area's top left; pitch in pixels.
  void scale(const RgbFrame& rgb, const PixelRect& area_part, std::uint32_t* target, int pitch) const;

 private:
  struct Span {
    int first = 0, last = -1;
  };
  static std::vector<Span> spans_of(const std::vector<Tap>& taps, int source_size);

  std::vector<Tap> columns_, rows_;
  std::vector<Span> column_spans_, row_spans_;  // per source pixel: the area pixels it reaches
};

}  // namespace platform::sdl
