// The screen: one 320 x 200 frame of colour indices shown through a 256-entry
// palette, and the services that draw into it and read it back.
//
// The game reads pixels back to decide its rules (collisions, turns, stencil
// lettering), so every service here touches exactly the pixels its rule names.
// Reals handed to a service where a whole number is meant go through to_int.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "platform/frame/frame_buffer.h"
#include "platform/pacing.h"

// Rounds to the nearest whole number, an exact half to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Stops with "Overflow" outside 32 bits.
// Inline and one rounding instruction: the game converts at every service
// call, thousands of times a tick.
inline std::int32_t to_int(double value) {
  // The values that round into the range, halves at its ends included:
  // -2147483648.5 rounds to the even -2147483648, 2147483647.5 past the top.
  if (!(value >= -2147483648.5 && value < 2147483647.5)) platform::stop("Overflow");
  // The default rounding mode rounds halves to even.
  return static_cast<std::int32_t>(std::lrint(value));
}

// A whole-number service argument: reals are rounded by to_int, and the result
// must fit the services' 16-bit signed range ("Overflow" otherwise).
class Whole {
 public:
  Whole(int value) : value_(value) {
    if (value < -32768 || value > 32767) platform::stop("Overflow");
  }
  // As to_int, then the 16-bit range: the same ends, one check.
  Whole(float value) : value_(0) {
    if (!(value >= -32768.5f && value < 32767.5f)) platform::stop("Overflow");
    value_ = static_cast<int>(std::lrint(value));
  }
  Whole(double value) : value_(0) {
    if (!(value >= -32768.5 && value < 32767.5)) platform::stop("Overflow");
    value_ = static_cast<int>(std::lrint(value));
  }
  int value() const { return value_; }

 private:
  int value_;
};

// A block image lives in a caller-owned array of 4-byte elements, starting at
// the element the caller names: the span runs from there to the array's end.
using BlockArray = std::span<std::int32_t>;
using ConstBlockArray = std::span<const std::int32_t>;

// Screen, palette and lines.
void set_screen_mode();
void set_palette_entry(Whole index, double packed_value);  // 65536*blue + 256*green + red; -1 keeps it
void clear_screen();
inline void set_pixel(Whole x, Whole y, Whole colour);
inline int read_pixel(Whole x, Whole y);  // -1 off the screen
void draw_line(Whole x1, Whole y1, Whole x2, Whole y2, Whole colour);
void draw_box(Whole x1, Whole y1, Whole x2, Whole y2, Whole colour);
void fill_box(Whole x1, Whole y1, Whole x2, Whole y2, Whole colour);

// Circles, flood fill and block copies.
void draw_circle(Whole x, Whole y, float radius, Whole colour);  // default aspect 213/256
void draw_circle(Whole x, Whole y, float radius, Whole colour, float aspect);
void flood_fill(Whole x, Whole y, Whole fill_colour);  // bounded by the fill colour
void flood_fill(Whole x, Whole y, Whole fill_colour, Whole border_colour);
void grab_block(Whole x1, Whole y1, Whole x2, Whole y2, BlockArray destination);
void put_block(Whole x, Whole y, ConstBlockArray source);

// Text at the 40 x 25 character grid.
void locate_cursor(Whole row, Whole column);
void set_text_colour(Whole colour);
void print_text(const std::string& text, bool line_end);
void print_number(float value, bool line_end);

// The pixel access under the drawing services, and the two single-pixel
// services themselves, inline: the game calls them hundreds of times a tick.
namespace platform {

inline bool on_screen(long long x, long long y) {
  return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

inline std::uint8_t& pixel_at(int x, int y) { return screen.pixels[static_cast<std::size_t>(y * screen_width + x)]; }

// A colour argument: an index 0..255, "Illegal function call" otherwise.
inline std::uint8_t colour_index(Whole colour) {
  if (colour.value() < 0 || colour.value() > 255) stop("Illegal function call");
  return static_cast<std::uint8_t>(colour.value());
}

// Every pixel a service draws is written through here or pixels.h.
inline void write_pixel(std::uint8_t& pixel, std::uint8_t colour) {
  if (pixel == colour) return;
  pixel = colour;
  ++screen.changes;
}

}  // namespace platform

inline void set_pixel(Whole x, Whole y, Whole colour) {
  platform::count_call();
  const std::uint8_t index = platform::colour_index(colour);
  if (platform::on_screen(x.value(), y.value())) platform::write_pixel(platform::pixel_at(x.value(), y.value()), index);
}

inline int read_pixel(Whole x, Whole y) {
  platform::count_call();
  if (!platform::on_screen(x.value(), y.value())) return -1;
  return platform::pixel_at(x.value(), y.value());
}
