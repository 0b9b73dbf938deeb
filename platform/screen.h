// The screen: one 320 x 200 frame of colour indices shown through a 256-entry
// palette, and the services that draw into it and read it back.
//
// The game reads pixels back to decide its rules (collisions, turns, stencil
// lettering), so every service here touches exactly the pixels its rule names.
// Reals handed to a service where a whole number is meant go through to_int.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Rounds to the nearest whole number, an exact half to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Stops with "Overflow" outside 32 bits.
std::int32_t to_int(double value);

// A whole-number service argument: reals are rounded by to_int, and the result
// must fit the services' 16-bit signed range ("Overflow" otherwise).
class Whole {
 public:
  Whole(int value);
  Whole(float value);
  Whole(double value);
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
void set_pixel(Whole x, Whole y, Whole colour);
int read_pixel(Whole x, Whole y);  // -1 off the screen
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
