// The screen, its palette and single pixels.
#include <cstdint>

#include "platform/draw/pixels.h"
#include "platform/pacing.h"
#include "platform/screen.h"

namespace platform {
// The one picture that the drawing services share. Its change count is raised by fills, copies and
// palette updates only when they really alter something.
Screen screen;
}

namespace {

platform::Palette build_default_palette() {
  platform::Palette palette{};
  constexpr platform::Rgb6 standard[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                 {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                 {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) palette[i] = standard[i];

  constexpr std::uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) palette[16 + i] = {greys[i], greys[i], greys[i]};

  // Nine groups of 24 hues walking round the colour wheel, each group at its
  // own five levels; the hue table names a level (0..4) per component.
  constexpr std::uint8_t levels[9][5] = {{0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                         {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                         {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  constexpr std::uint8_t hues[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                        {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                        {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                        {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  // Worked backwards, entry 44 is 12 past 32, so group 0, hue 12: levels {4, 4, 0} give {63, 63,
  // 0}, a yellow. Entry 53 is hue 21, {0, 3, 4}, which gives {0, 47, 63}.
  for (int group = 0; group < 9; ++group) {
    const auto& level = levels[group];
    for (int hue = 0; hue < 24; ++hue)
      palette[32 + 24 * group + hue] = {level[hues[hue][0]], level[hues[hue][1]], level[hues[hue][2]]};
  }
  // 248..255 stay black.
  return palette;
}

}  // namespace

// Built once, on the first call; later calls return the same object, so the reference stays valid
// while the program runs.
const platform::Palette& platform::default_palette() {
  static const platform::Palette palette = build_default_palette();
  return palette;
}

// Resets everything drawing depends on: pixels, palette, cursor and text colour. clear_screen
// leaves the last palette and text colour in force.
void set_screen_mode() {
  platform::count_call();
  platform::fill_pixels(platform::screen.pixels.data(), platform::screen.pixels.size(), 0);
  // Compared first, so that setting the mode again with the default palette in place does not
  // count as a change.
  if (platform::screen.palette != platform::default_palette()) {
    platform::screen.palette = platform::default_palette();
    ++platform::screen.changes;
  }
  platform::screen.cursor = {};
  platform::screen.text_colour = 15;
}

// The packed value is red + 256 * green + 65536 * blue, each 0..63: 63 + 256 * 63 = 16191 is full
// yellow. A value of -1 leaves the entry as it is, though the index still goes through
// colour_index first.
void set_palette_entry(Whole index, double packed_value) {
  platform::count_call();
  const std::uint8_t entry = platform::colour_index(index);
  const std::int32_t packed = to_int(packed_value);
  if (packed == -1) return;
  if (packed < 0 || packed > 0xFFFFFF) platform::stop("Illegal function call");
  const auto red = packed & 0xFF, green = (packed >> 8) & 0xFF, blue = packed >> 16;
  // The range test above still lets through components of 64..255, which do not fit the palette's
  // six bits; they are refused here, not clipped.
  if (red > 63 || green > 63 || blue > 63) platform::stop("Illegal function call");
  const platform::Rgb6 colour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                              static_cast<std::uint8_t>(blue)};
  if (platform::screen.palette[entry] == colour) return;
  platform::screen.palette[entry] = colour;
  ++platform::screen.changes;
}

// The cursor goes back to its default position along with the pixels, so text printed next without
// locate_cursor starts from there.
void clear_screen() {
  platform::count_call();
  platform::fill_pixels(platform::screen.pixels.data(), platform::screen.pixels.size(), 0);
  platform::screen.cursor = {};
}
