// Text at the 40 x 25 character grid: the cursor, the text colour, and
// printing with the fit rule and line ends.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/draw/font.h"
#include "platform/draw/number_format.h"
#include "platform/draw/pixels.h"
#include "platform/pacing.h"
#include "platform/screen.h"

namespace {

constexpr int text_rows = 25, text_columns = 40, cell_size = 8;

// The game never gets here (it ends no line below row 23): like a text
// screen, the rows move up one and the bottom row comes up blank.
void scroll_up() {
  constexpr std::size_t row_bytes = platform::screen_width * cell_size;
  auto& pixels = platform::screen.pixels;
  // Upwards, so every pixel is read before it is written.
  for (std::size_t i = 0; i + row_bytes < pixels.size(); ++i) platform::write_pixel(pixels[i], pixels[i + row_bytes]);
  platform::fill_pixels(pixels.data() + pixels.size() - row_bytes, row_bytes, 0);
}

void line_end() {
  platform::screen.cursor.column = 1;
  if (platform::screen.cursor.row < text_rows)
    ++platform::screen.cursor.row;
  else
    scroll_up();
}

// The whole cell is written: glyph pixels in the text colour, the rest 0.
void draw_character(unsigned char code) {
  const Glyph& glyph = font_cp437[code];
  const int left = (platform::screen.cursor.column - 1) * cell_size, top = (platform::screen.cursor.row - 1) * cell_size;
  const auto colour = static_cast<std::uint8_t>(platform::screen.text_colour);
  for (int row = 0; row < cell_size; ++row) {
    std::uint8_t line[cell_size];
    for (int column = 0; column < cell_size; ++column) line[column] = (glyph[row] & (0x80 >> column)) ? colour : 0;
    platform::copy_pixels(&platform::pixel_at(left, top + row), line, cell_size);
  }
}

void write_text(const std::string& text, bool with_line_end) {
  // A text that would run past column 40 starts on a fresh row, unless it
  // already starts at the left edge.
  const auto last_column = platform::screen.cursor.column + static_cast<long long>(text.size()) - 1;
  if (last_column > text_columns && platform::screen.cursor.column != 1) line_end();
  for (const char character : text) {
    if (platform::screen.cursor.column > text_columns) line_end();
    draw_character(static_cast<unsigned char>(character));
    ++platform::screen.cursor.column;
  }
  if (with_line_end) line_end();
}

}  // namespace

void locate_cursor(Whole row, Whole column) {
  platform::count_call();
  if (row.value() < 1 || row.value() > text_rows || column.value() < 1 || column.value() > text_columns)
    platform::stop("Illegal function call");
  platform::screen.cursor = {row.value(), column.value()};
}

void set_text_colour(Whole colour) {
  platform::count_call();
  platform::screen.text_colour = platform::colour_index(colour);
}

void print_text(const std::string& text, bool line_end) {
  platform::count_call();
  write_text(text, line_end);
}

void print_number(float value, bool line_end) {
  platform::count_call();
  write_text(format_number(value), line_end);
}
