// Printing at the character grid: the font, the cells, the cursor and the
// fit rule.
#include <gtest/gtest.h>

#include <string>

#include "platform/draw/font.h"
#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "tests/drawing_support.h"
#include "tests/support.h"

using testing_support::stop_message;
using testing_support::VirtualRun;

namespace {

// The character whose glyph the cell holds in the text colour (with every
// other pixel 0), or '?' when none does.
char cell_character(int row, int column) {
  // The first match from code 32 on wins. A cell whose pixels are all 0 matches the blank, so
  // cells never printed on read as ' '.
  for (int code = 32; code < 127; ++code) {
    bool same = true;
    for (int y = 0; y < 8 && same; ++y)
      for (int x = 0; x < 8 && same; ++x) {
        // Bit 0x80 is the leftmost pixel of a glyph row, so x counts from the high bit down.
        const bool lit = font_cp437[code][y] & (0x80 >> x);
        // The comparison uses the current text colour. After a change of colour, characters
        // printed before it are no longer recognised.
        same = read_pixel(8 * (column - 1) + x, 8 * (row - 1) + y) == (lit ? platform::screen.text_colour : 0);
      }
    if (same) return static_cast<char>(code);
  }
  // A printed question mark gives the same result, so a '?' in a failed comparison can mean
  // either.
  return '?';
}

std::string row_text(int row, int from_column, int to_column) {
  std::string text;
  for (int column = from_column; column <= to_column; ++column) text += cell_character(row, column);
  return text;
}

// The column may be 41: that is where the cursor stays once column 40 is filled, until something
// more is printed.
void expect_cursor(int row, int column) {
  EXPECT_EQ(platform::screen.cursor.row, row);
  EXPECT_EQ(platform::screen.cursor.column, column);
}

}  // namespace

// Glyph rows go from top to bottom with the high bit on the left: 0x30 in the colon lights the
// pixels at x = 2 and 3.
TEST(Font, ShapesOfTheGamesCharacters) {
  const struct {
    char code;
    Glyph rows;
  } cases[] = {
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {'0', {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}},
      {':', {0x00, 0x30, 0x30, 0x00, 0x00, 0x30, 0x30, 0x00}},
      {' ', {}},
  };
  for (const auto& c : cases) EXPECT_EQ(font_cp437[static_cast<unsigned char>(c.code)], c.rows) << c.code;
}

TEST(Text, OverwritesTheWholeCell) {
  VirtualRun run;
  // The box covers two cells. The first shows that unlit glyph pixels are set to 0 and do not keep
  // colour 4, the second that printing stops at the cell's edge.
  fill_box(0, 0, 15, 7, 4);
  set_text_colour(16);
  print_text("A", false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(read_pixel(x, y), (font_cp437['A'][y] & (0x80 >> x)) ? 16 : 0) << x << "," << y;
  EXPECT_EQ(read_pixel(8, 0), 4);
  expect_cursor(1, 2);
}

// A number takes a sign place, its digits and a blank: 56 needs 4 cells, and 0.5 also 4 because no
// zero is printed before the point. 10000000 has eight digits but takes 7 cells, so it comes out
// in a shorter form.
TEST(Text, NumbersTakeASignPlaceAndATrailingBlank) {
  VirtualRun run;
  const struct {
    float value;
    int cells;
  } cases[] = {{3, 3}, {56, 4}, {12.5f, 6}, {0.5f, 4}, {10000000, 7}, {-2, 3}};
  for (const auto& c : cases) {
    locate_cursor(4, 1);
    print_number(c.value, false);
    expect_cursor(4, 1 + c.cells);
  }
  locate_cursor(4, 1);
  print_number(0.5f, false);
  EXPECT_EQ(row_text(4, 1, 4), " .5 ");
}

// The pieces take columns 32 to 35, 36, and 37 to 40. The line end after the filled row must lead
// to row 3 and not skip on to row 4.
TEST(Text, TheClockLineEndsExactlyInColumn40) {
  VirtualRun run;
  locate_cursor(2, 32);
  print_number(90, false);
  print_text(":", false);
  print_number(56, true);
  EXPECT_EQ(row_text(2, 32, 40), " 90 : 56 ");
  expect_cursor(3, 1);
}

TEST(Text, ATextThatWouldNotFitStartsOnTheNextRow) {
  VirtualRun run;
  // From column 37 four characters end exactly in column 40 and fit. From column 38 they would
  // need column 41, so the whole text moves to the next row and the rest of the old row stays
  // blank.
  locate_cursor(5, 37);
  print_text("ABCD", false);
  EXPECT_EQ(row_text(5, 37, 40), "ABCD");
  expect_cursor(5, 41);
  locate_cursor(7, 38);
  print_text("ABCD", false);
  EXPECT_EQ(row_text(8, 1, 4), "ABCD");
  EXPECT_EQ(row_text(7, 38, 40), "   ");
  expect_cursor(8, 5);
  locate_cursor(10, 38);
  print_number(123, false);  // five cells
  EXPECT_EQ(row_text(11, 1, 5), " 123 ");
}

TEST(Text, ALongTextFromColumn1WrapsCharacterByCharacter) {
  VirtualRun run;
  locate_cursor(3, 1);
  // With "YZW" the text has 41 characters, more than a row holds, so moving it to a fresh row
  // could not make it fit; the W alone goes to row 4.
  const std::string text(38, 'X');
  print_text(text + "YZW", false);
  EXPECT_EQ(row_text(3, 1, 40), text + "YZ");
  EXPECT_EQ(row_text(4, 1, 1), "W");
  expect_cursor(4, 2);
}

TEST(Text, TheCursorWaitsPastColumn40) {
  VirtualRun run;
  locate_cursor(5, 40);
  print_text("X", false);
  expect_cursor(5, 41);
  // An empty text needs no cell, so it must not set off the waiting move to the next row.
  print_text("", false);
  expect_cursor(5, 41);
  print_text("Y", false);
  EXPECT_EQ(row_text(6, 1, 1), "Y");
  expect_cursor(6, 2);
  locate_cursor(8, 40);
  print_text("X", true);  // the line end after column 40 ends row 8, not row 9
  expect_cursor(9, 1);
}

TEST(Text, ALineEndOnTheBottomRowScrollsTheScreenUp) {
  VirtualRun run;
  // The box fills the top text row with colour 2, so that a screen that did not scroll shows at
  // pixel (0, 0).
  fill_box(0, 0, 319, 7, 2);
  locate_cursor(25, 1);
  print_text("AB", true);
  expect_cursor(25, 1);
  EXPECT_EQ(row_text(24, 1, 2), "AB");
  EXPECT_EQ(read_pixel(0, 0), 0);  // the top row left the screen
  for (int x = 0; x < platform::screen_width; ++x) ASSERT_EQ(read_pixel(x, 199), 0);
  // Two characters do not fit at column 40 of the last row. The move to the next row scrolls the
  // screen first, and the text lands at the start of the emptied row 25.
  locate_cursor(25, 40);
  print_text("CD", false);
  EXPECT_EQ(row_text(25, 1, 2), "CD");
}

TEST(Text, MisusesStop) {
  VirtualRun run;
  // Rows run from 1 to 25 and columns from 1 to 40. Printing can leave the cursor in column 41,
  // but placing it there is a misuse.
  const int bad_places[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 41}};
  for (const auto& p : bad_places)
    EXPECT_EQ(stop_message([&] { locate_cursor(p[0], p[1]); }), "Illegal function call") << p[0] << "," << p[1];
  EXPECT_EQ(stop_message([] { set_text_colour(256); }), "Illegal function call");
  // The refused calls must change nothing: the cursor and the colour still have the values the run
  // began with.
  expect_cursor(1, 1);
  EXPECT_EQ(platform::screen.text_colour, 15);
}
