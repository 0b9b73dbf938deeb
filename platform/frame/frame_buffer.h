// The frame buffer behind the screen services: the 320 x 200 colour indices,
// the palette they are shown through and the text cursor. The drawing
// services write it on the game's thread; a backend reads it to show it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct Rgb6 {
  std::uint8_t red = 0, green = 0, blue = 0;  // 0..63 each
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
using Palette = std::array<Rgb6, 256>;

struct TextCursor {
  int row = 1;     // 1..25
  int column = 1;  // 1..40, or 41 right after a character in column 40
};

constexpr int screen_width = 320;
constexpr int screen_height = 200;

struct Screen {
  std::array<std::uint8_t, screen_width * screen_height> pixels{};  // (x, y) at y * 320 + x
  Palette palette{};
  TextCursor cursor;
  int text_colour = 15;
  // Counts every change of pixels or palette; the window shows a new picture
  // only when it has moved.
  std::uint64_t changes = 0;
};

// The one screen of the program run.
extern Screen screen;

// The palette that set_screen_mode loads.
const Palette& default_palette();

}  // namespace platform
