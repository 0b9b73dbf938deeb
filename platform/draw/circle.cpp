// Circles and ellipses: a midpoint octant walk, one axis scaled by the aspect.
#include <cstdint>

#include "platform/draw/pixels.h"
#include "platform/pacing.h"
#include "platform/screen.h"

namespace {

constexpr std::int64_t default_aspect = 213;  // out of 256, this screen mode's pixel shape

// Walks one eighth of a circle, from (0, r) to the diagonal, and mirrors each point into the other
// seven. The axis named by radius_along_x keeps the full radius and the other is scaled by aspect
// / 256: radius 10 at 213 reaches 10 pixels across and (2130 + 128) / 256 = 8 up and down.
void draw_ellipse(int cx, int cy, float radius, std::uint8_t colour, std::int64_t aspect, bool radius_along_x) {
  const std::int32_t r = to_int(radius);
  if (r < 0) platform::stop("Illegal function call");
  if (r > 32767) platform::stop("Overflow");
  const auto scaled = [aspect](std::int64_t v) {
    const std::int64_t n = aspect * v + 128;  // floor((A * v + 128) / 256), also for a negative aspect
    // Integer division cuts towards zero, so the negative branch rounds down by hand: n = -1 gives
    // -(256 / 256) = -1, not 0.
    return n >= 0 ? n / 256 : -((-n + 255) / 256);
  };
  const auto plot = [cx, cy, colour](std::int64_t dx, std::int64_t dy) {
    for (const std::int64_t sx : {dx, -dx})
      for (const std::int64_t sy : {dy, -dy}) platform::plot_if_on_screen(cx + sx, cy + sy, colour);
  };
  std::int64_t x = 0, y = r, d = 1 - r;
  for (;;) {
    const std::int64_t sx = scaled(x), sy = scaled(y);
    if (radius_along_x) {
      plot(y, sx);
      plot(x, sy);
    } else {
      plot(sy, x);
      plot(sx, y);
    }
    // Tested after plotting, so radius 0 still draws its centre pixel and the diagonal point is
    // not lost. Radius 3 visits (0, 3), (1, 3), (2, 2) and stops.
    if (x >= y) break;
    if (d >= 0) {
      // Both updates of d use x and y from before the step, so they must come ahead of --y and
      // ++x.
      d += 2 * (x - y) + 5;
      --y;
    } else {
      d += 2 * x + 3;
    }
    ++x;
  }
}

}  // namespace

void draw_circle(Whole x, Whole y, float radius, Whole colour) {
  platform::count_call();
  draw_ellipse(x.value(), y.value(), radius, platform::colour_index(colour), default_aspect, true);
}

// An aspect up to 1 flattens the circle, one above 1 narrows it: 0.5 halves the height, 2 halves
// the width. The given radius is thus always the longer half-axis for positive aspects.
void draw_circle(Whole x, Whole y, float radius, Whole colour, float aspect) {
  platform::count_call();
  const std::uint8_t c = platform::colour_index(colour);
  if (aspect <= 1)
    draw_ellipse(x.value(), y.value(), radius, c, to_int(256.0 * aspect), true);
  else
    draw_ellipse(x.value(), y.value(), radius, c, to_int(256.0 / aspect), false);
}
