// Lines, box outlines and filled boxes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/draw/pixels.h"
#include "platform/pacing.h"
#include "platform/screen.h"

namespace {

// t = numerator / denominator along the segment, denominator > 0.
struct Fraction {
  std::int64_t numerator, denominator;
};

bool less(Fraction a, Fraction b) { return a.numerator * b.denominator < b.numerator * a.denominator; }

std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }

// from + delta * t, rounded to the nearest whole pixel (a half upwards).
int point_along(int from, int delta, Fraction t) {
  const std::int64_t n = from * t.denominator + delta * t.numerator;
  return static_cast<int>(floor_div(2 * n + t.denominator, 2 * t.denominator));
}

// Cuts the segment to the screen: each end point off the screen moves along
// the segment to where it crosses the screen's edge. Works on the exact
// crossing, so a segment that only grazes a corner keeps that corner, and one
// that misses the screen is reported as missing.
bool cut_to_screen(int& x1, int& y1, int& x2, int& y2) {
  if (platform::on_screen(x1, y1) && platform::on_screen(x2, y2)) return true;
  const int dx = x2 - x1, dy = y2 - y1;
  Fraction enter{0, 1}, leave{1, 1};
  // Each edge as p * t <= q.
  const std::int64_t edges[4][2] = {
      {-dx, x1}, {dx, platform::screen_width - 1 - x1}, {-dy, y1}, {dy, platform::screen_height - 1 - y1}};
  for (const auto& [p, q] : edges) {
    if (p == 0) {
      if (q < 0) return false;
    } else if (p < 0) {
      const Fraction t{-q, -p};
      if (less(enter, t)) enter = t;
    } else {
      const Fraction t{q, p};
      if (less(t, leave)) leave = t;
    }
  }
  if (less(leave, enter)) return false;
  const int from_x = x1, from_y = y1;
  if (enter.numerator != 0) {
    x1 = point_along(from_x, dx, enter);
    y1 = point_along(from_y, dy, enter);
  }
  if (leave.numerator != leave.denominator) {
    x2 = point_along(from_x, dx, leave);
    y2 = point_along(from_y, dy, leave);
  }
  return true;
}

struct Step {
  int dx, dy;
};

// Plots n + 1 pixels from (x, y), one step along the long axis per pixel,
// and one along the short axis (of m in all) whenever the error term is not
// negative. Starting it at 4m - n, not the common 2m - n, makes the line
// change row early; the game's pictures are drawn with exactly these pixels.
void walk(int x, int y, int n, int m, Step long_step, Step short_step, std::uint8_t colour) {
  int e = 4 * m - n;
  for (int k = 0; k <= n; ++k) {
    platform::write_pixel(platform::pixel_at(x, y), colour);
    if (e < 0) {
      e += 4 * m;
    } else {
      e += 4 * (m - n);
      x += short_step.dx;
      y += short_step.dy;
    }
    x += long_step.dx;
    y += long_step.dy;
  }
}

void draw_segment(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (!cut_to_screen(x1, y1, x2, y2)) return;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy = y2 - y1;
  const int a = std::abs(dy), s = dy >= 0 ? 1 : -1;
  // A vertical run is the steep walk that never steps along x.
  if (a < dx)
    walk(x1, y1, dx, a, {1, 0}, {0, s}, colour);
  else
    walk(x1, y1, a, dx, {0, s}, {1, 0}, colour);
}

}  // namespace

void draw_line(Whole x1, Whole y1, Whole x2, Whole y2, Whole colour) {
  platform::count_call();
  draw_segment(x1.value(), y1.value(), x2.value(), y2.value(), platform::colour_index(colour));
}

void draw_box(Whole x1, Whole y1, Whole x2, Whole y2, Whole colour) {
  platform::count_call();
  const std::uint8_t c = platform::colour_index(colour);
  const int left = x1.value(), top = y1.value(), right = x2.value(), bottom = y2.value();
  draw_segment(left, bottom, right, bottom, c);
  draw_segment(left, top, right, top, c);
  draw_segment(right, top, right, bottom, c);
  draw_segment(left, top, left, bottom, c);
}

void fill_box(Whole x1, Whole y1, Whole x2, Whole y2, Whole colour) {
  platform::count_call();
  const std::uint8_t c = platform::colour_index(colour);
  int left = std::min(x1.value(), x2.value()), right = std::max(x1.value(), x2.value());
  int top = std::min(y1.value(), y2.value()), bottom = std::max(y1.value(), y2.value());
  if (right < 0 || left >= platform::screen_width || bottom < 0 || top >= platform::screen_height) return;
  left = std::max(left, 0);
  right = std::min(right, platform::screen_width - 1);
  top = std::max(top, 0);
  bottom = std::min(bottom, platform::screen_height - 1);
  for (int y = top; y <= bottom; ++y)
    platform::fill_pixels(&platform::pixel_at(left, y), static_cast<std::size_t>(right - left + 1), c);
}
