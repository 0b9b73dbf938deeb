/*
 * Turns the indexed frame into window pixels, doing only the work a change calls for.
 * changed_parts compares two frames and gives rectangles; convert_frame looks their colours up
 * into the 32-bit frame; Scaler::area_part maps a frame rectangle to the window pixels that read
 * from it, and Scaler::scale draws those. The scaler's tables come from axis_taps and depend on
 * the area's size alone, so a new size needs a new Scaler. The conversion of a part must come
 * before its scaling.
 */
#include "platform/sdl/picture.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {

namespace {

constexpr int tile_width = 16;
constexpr int tile_height = 8;
constexpr int tiles_across = screen_width / tile_width;
// Both divisions are exact (20 across, 25 down); with a remainder, the right or bottom edge would
// never be compared.
constexpr int tiles_down = screen_height / tile_height;

// Blends two pixels of any 32-bit format with 8-bit channels, channel by
// channel: b weighs weight/256. Two channels at a time, 16 bits apart.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0) return a;
  const auto w = static_cast<std::uint32_t>(weight), v = 256 - w;
  // Each channel has a 16-bit lane. The weights add up to 256, so a lane reaches at most 255 * 256
  // + 128 = 65408 and never carries into the next. The 0x80 per lane rounds to nearest: 0 and 255
  // at weight 128 give 32768 >> 8 = 128.
  const std::uint32_t even = ((a & 0xff00ffu) * v + (b & 0xff00ffu) * w + 0x800080u) >> 8 & 0xff00ffu;
  const std::uint32_t odd = ((a >> 8 & 0xff00ffu) * v + (b >> 8 & 0xff00ffu) * w + 0x800080u) >> 8 & 0xff00ffu;
  return even | odd << 8;
}

}  // namespace

PixelRect picture_area(int window_width, int window_height) {
  PixelRect area;
  // A window at least 4:3 wide is limited by its height. For 1000 x 700 the area is 933 x 700 at x
  // 33, y 0.
  if (window_width * 3 >= window_height * 4) {
    area.height = window_height;
    area.width = (window_height * 8 + 3) / 6;  // 4/3 of the height, rounded
  } else {
    area.width = window_width;
    area.height = (window_width * 6 + 4) / 8;  // 3/4 of the width, rounded
  }
  area.x = (window_width - area.width) / 2;
  area.y = (window_height - area.height) / 2;
  return area;
}

// Works in whole numbers: position is in units of 1/denominator of a pre-scaled pixel. From 320 to
// 800 the factor is 3: window pixels 0 and 1 take source 0, pixel 2 blends sources 0 and 1 at
// weight 128, and pixels 3 and 4 take source 1. source_size must be above zero; an output of zero
// or less gives no taps.
std::vector<Tap> axis_taps(int source_size, int output_size) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(output_size, 0)));
  if (output_size <= 0) return taps;
  const int factor = std::max(1, (output_size + source_size - 1) / source_size);
  const std::int64_t prescaled = std::int64_t{source_size} * factor;
  const std::int64_t denominator = 2 * std::int64_t{output_size};
  for (int i = 0; i < output_size; ++i) {
    // The centre of window pixel i in the pre-scaled picture, as in any
    // bilinear scale: (i + 1/2) * prescaled / output - 1/2.
    std::int64_t position = std::max<std::int64_t>((2 * i + 1) * prescaled - output_size, 0);
    std::int64_t at = position / denominator, fraction = position % denominator;
    if (at >= prescaled - 1) at = prescaled - 1, fraction = 0;
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = static_cast<int>(at / factor);
    tap.second = static_cast<int>((at + 1) / factor);
    tap.weight = static_cast<int>((fraction * 256 + output_size) / denominator);
    // A tap that needs one source pixel names it twice with weight 0, so equal taps compare equal.
    // This also keeps second in range: from 320 to 960, the last pixel works out second as 960 / 3
    // = 320, one past the end, but its weight is 0.
    if (tap.second == tap.first || tap.weight == 0) {
      tap.second = tap.first, tap.weight = 0;
    } else if (tap.weight == 256) {
      tap.first = tap.second, tap.weight = 0;
    }
  }
  return taps;
}

void convert_frame(const decltype(Screen::pixels)& pixels, const ColourTable& colours, const PixelRect& part,
                   RgbFrame& rgb) {
  for (int y = part.y; y < part.y + part.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * screen_width;
    for (std::size_t i = row + part.x; i < row + part.x + part.width; ++i) rgb[i] = colours[pixels[i]];
  }
}

std::vector<PixelRect> changed_parts(const decltype(Screen::pixels)& before,
                                     const decltype(Screen::pixels)& after) {
  bool changed[tiles_down][tiles_across] = {};
  for (int y = 0; y < screen_height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * screen_width;
    if (std::memcmp(&before[row], &after[row], screen_width) == 0) continue;
    for (int tile = 0; tile < tiles_across; ++tile) {
      const std::size_t at = row + static_cast<std::size_t>(tile) * tile_width;
      if (std::memcmp(&before[at], &after[at], tile_width) != 0) changed[y / tile_height][tile] = true;
    }
  }
  // Runs of changed tiles in a tile row; a run that continues one of the row
  // above, at the same place, extends that rectangle downwards.
  std::vector<PixelRect> parts;
  for (int ty = 0; ty < tiles_down; ++ty) {
    for (int tx = 0; tx < tiles_across;) {
      if (!changed[ty][tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < tiles_across && changed[ty][end]) ++end;
      const PixelRect run{tx * tile_width, ty * tile_height, (end - tx) * tile_width, tile_height};
      // Only a run with the same left edge and width, right below, is joined; otherwise a new
      // rectangle starts. Tiles 3 to 5 changed in tile rows 2 and 3 give {48, 16, 48, 16}. No tile
      // lands in two rectangles.
      auto above = std::find_if(parts.begin(), parts.end(), [&](const PixelRect& part) {
        return part.x == run.x && part.width == run.width && part.y + part.height == run.y;
      });
      if (above != parts.end()) {
        above->height += tile_height;
      } else {
        parts.push_back(run);
      }
      tx = end;
    }
  }
  return parts;
}

// The spans are built from the taps, so columns_ and rows_ must stay declared before them in the
// class.
Scaler::Scaler(int area_width, int area_height)
    : columns_(axis_taps(screen_width, area_width)),
      rows_(axis_taps(screen_height, area_height)),
      column_spans_(spans_of(columns_, screen_width)),
      row_spans_(spans_of(rows_, screen_height)) {}

std::vector<Scaler::Span> Scaler::spans_of(const std::vector<Tap>& taps, int source_size) {
  // Spans start out empty, with first past the end and last at -1. In an area smaller than the
  // frame, source pixels that no tap reads stay that way.
  std::vector<Span> spans(static_cast<std::size_t>(source_size), Span{static_cast<int>(taps.size()), -1});
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    for (int source : {taps[i].first, taps[i].second}) {
      Span& span = spans[static_cast<std::size_t>(source)];
      span.first = std::min(span.first, i);
      span.last = std::max(span.last, i);
    }
  }
  return spans;
}

// Joins the spans of the part's columns and rows, which takes in edge pixels blended with
// unchanged neighbours. At 800 across, frame columns 0 and 1 reach area columns 0 to 4. If nothing
// is reached, the result is empty.
PixelRect Scaler::area_part(const PixelRect& frame_part) const {
  auto reach = [](const std::vector<Span>& spans, int from, int count) {
    Span joined{1 << 30, -1};
    for (int s = from; s < from + count; ++s) {
      joined.first = std::min(joined.first, spans[static_cast<std::size_t>(s)].first);
      joined.last = std::max(joined.last, spans[static_cast<std::size_t>(s)].last);
    }
    return joined;
  };
  const Span across = reach(column_spans_, frame_part.x, frame_part.width);
  const Span down = reach(row_spans_, frame_part.y, frame_part.height);
  if (across.last < across.first || down.last < down.first) return {};
  return {across.first, down.first, across.last - across.first + 1, down.last - down.first + 1};
}

void Scaler::scale(const RgbFrame& rgb, const PixelRect& part, std::uint32_t* target, int pitch) const {
  for (int y = part.y; y < part.y + part.height; ++y) {
    std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch;
    const Tap& row = rows_[static_cast<std::size_t>(y)];
    // Rows of one pre-scaled row are alike: copy the one above.
    if (y > part.y && row == rows_[static_cast<std::size_t>(y) - 1]) {
      // Allowed only below the part's first row, since the row above that was not drawn by this
      // call. At 600 high, two rows in three are copies.
      std::memcpy(out + part.x, out - pitch + part.x, static_cast<std::size_t>(part.width) * sizeof *out);
      continue;
    }
    const std::uint32_t* top = &rgb[static_cast<std::size_t>(row.first) * screen_width];
    const std::uint32_t* bottom = &rgb[static_cast<std::size_t>(row.second) * screen_width];
    for (int x = part.x; x < part.x + part.width; ++x) {
      const Tap& column = columns_[static_cast<std::size_t>(x)];
      std::uint32_t pixel = blend(top[column.first], top[column.second], column.weight);
      // Blends across in both source rows first, then down; at weight 0 the lower row would add
      // nothing.
      if (row.weight != 0) pixel = blend(pixel, blend(bottom[column.first], bottom[column.second], column.weight), row.weight);
      out[x] = pixel;
    }
  }
}

}  // namespace platform::sdl
