// Area fill by runs: a run is a horizontal stretch of non-border pixels, and
// runs wait in a first-in first-out list to have the row above or below them
// examined. A run that was already wholly in the fill colour is not followed
// further, so the fill does not pass through it; the game's pictures are
// filled with exactly this reach.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>

#include "platform/draw/pixels.h"
#include "platform/pacing.h"
#include "platform/screen.h"

namespace {

struct PendingRun {
  int left, y, length;
  int direction;  // the row to examine: -1 above, +1 below
};

class RunFill {
 public:
  RunFill(std::uint8_t fill, std::uint8_t border) : fill_(fill), border_(border) {}

  void from(int x, int y) {
    if (!platform::on_screen(x, y) || is_border(x, y)) return;
    const auto [left, right] = run_through(x, y);
    paint(left, right, y);
    pending_.push_back({left, y, right - left + 1, -1});
    pending_.push_back({left, y, right - left + 1, +1});
    while (!pending_.empty()) {
      const PendingRun run = pending_.front();
      pending_.pop_front();
      examine(run);
    }
  }

 private:
  bool is_border(int x, int y) const { return platform::pixel_at(x, y) == border_; }

  struct Span {
    int left, right;
  };

  Span run_through(int x, int y) const {
    int left = x, right = x;
    while (left > 0 && !is_border(left - 1, y)) --left;
    while (right < platform::screen_width - 1 && !is_border(right + 1, y)) ++right;
    return {left, right};
  }

  // Fills left..right of row y; true when at least one pixel changed.
  bool paint(int left, int right, int y) {
    bool changed = false;
    for (int x = left; x <= right; ++x) {
      std::uint8_t& pixel = platform::pixel_at(x, y);
      changed = changed || pixel != fill_;
      platform::write_pixel(pixel, fill_);
    }
    return changed;
  }

  // Fills every run of the neighbouring row that touches the run's x-range.
  // Where a filled run overhangs that range by two pixels or more, the row it
  // was found from is examined again over the overhang, so that the fill
  // follows the area round corners.
  void examine(const PendingRun& run) {
    const int y = run.y + run.direction;
    if (y < 0 || y >= platform::screen_height) return;
    const int from = run.left, to = run.left + run.length - 1;
    for (int x = from; x <= to; ++x) {
      if (is_border(x, y)) continue;
      const auto [left, right] = run_through(x, y);
      const bool left_part_changed = left < from && paint(left, from - 1, y);
      const bool rest_changed = paint(std::max(left, from), right, y);
      if (left_part_changed || rest_changed) {
        pending_.push_back({left, y, right - left + 1, run.direction});
        if (left <= from - 2 && left_part_changed) pending_.push_back({left, y, from - left, -run.direction});
        if (right >= to + 2) pending_.push_back({to + 1, y, right - to, -run.direction});
      }
      x = right;
    }
  }

  std::uint8_t fill_, border_;
  std::deque<PendingRun> pending_;
};

void fill_area(Whole x, Whole y, std::uint8_t fill, std::uint8_t border) {
  try {
    RunFill(fill, border).from(x.value(), y.value());
  } catch (const std::bad_alloc&) {
    platform::stop("Out of memory");
  }
}

}  // namespace

void flood_fill(Whole x, Whole y, Whole fill_colour) {
  platform::count_call();
  const std::uint8_t fill = platform::colour_index(fill_colour);
  fill_area(x, y, fill, fill);
}

void flood_fill(Whole x, Whole y, Whole fill_colour, Whole border_colour) {
  platform::count_call();
  fill_area(x, y, platform::colour_index(fill_colour), platform::colour_index(border_colour));
}
