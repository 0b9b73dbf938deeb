// The screen mode, the default palette, palette entries and single pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "tests/drawing_support.h"
#include "tests/support.h"

using testing_support::lit_pixels;
using testing_support::stop_message;
using testing_support::VirtualRun;

TEST(DefaultPalette, EntriesFollowTheirRule) {
  // Components run from 0 to 63. The cases include both ends of the grey run, 16 and 31, and the
  // step from the last coloured entry, 247, to the black ones that follow.
  const struct {
    int index;
    platform::Rgb6 colour;
  } cases[] = {{0, {0, 0, 0}},     {6, {42, 21, 0}},   {9, {21, 21, 63}},  {15, {63, 63, 63}}, {16, {0, 0, 0}},
               {23, {24, 24, 24}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},   {40, {63, 0, 0}},   {44, {63, 63, 0}},
               {53, {0, 47, 63}},  {55, {0, 16, 63}},  {56, {31, 31, 63}}, {120, {0, 28, 0}},  {191, {4, 16, 0}},
               {247, {11, 12, 16}}, {248, {0, 0, 0}},  {255, {0, 0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(platform::default_palette()[c.index], c.colour) << "entry " << c.index;
}

TEST(ScreenMode, StartsBlackWithTheDefaultPaletteAndTheCursorHome) {
  VirtualRun run;
  // Everything the mode is to reset is first moved away from its starting value, so no check below
  // can pass merely because nothing was touched.
  set_pixel(3, 4, 9);
  set_palette_entry(7, 0);
  locate_cursor(5, 6);
  set_text_colour(3);
  set_screen_mode();
  EXPECT_TRUE(lit_pixels().empty());
  EXPECT_EQ(platform::screen.palette, platform::default_palette());
  EXPECT_EQ(platform::screen.cursor.row, 1);
  EXPECT_EQ(platform::screen.cursor.column, 1);
  EXPECT_EQ(platform::screen.text_colour, 15);
}

TEST(Palette, PackedValuesSetAllThreeComponents) {
  VirtualRun run;
  // A packed value is red + 256 * green + 65536 * blue. So 11550 is 45 * 256 + 30, giving red 30
  // and green 45, and 34.6 is rounded to 35 before it is split.
  const struct {
    double packed;
    platform::Rgb6 colour;
  } cases[] = {{5120, {0, 20, 0}}, {11550, {30, 45, 0}}, {35, {35, 0, 0}}, {0, {0, 0, 0}},
               {63 * 65536 + 62 * 256 + 61, {61, 62, 63}}, {34.6, {35, 0, 0}}};
  for (const auto& c : cases) {
    set_palette_entry(100, c.packed);
    EXPECT_EQ(platform::screen.palette[100], c.colour) << c.packed;
  }
  // -1 is accepted and leaves the entry alone. The colour expected next is the one the last case,
  // 34.6, has set, so that case must stay last.
  set_palette_entry(100, -1);
  EXPECT_EQ(platform::screen.palette[100], (platform::Rgb6{35, 0, 0}));
}

TEST(Palette, ValuesThatAreNoPackedColourStop) {
  VirtualRun run;
  // The first three put 64, one too many, into red, green and blue in turn; 16777216 is the first
  // value beyond three bytes. -2 is refused although -1 is not.
  for (double packed : {64.0, 64.0 * 256, 64.0 * 65536, 16777216.0, -2.0, 2147483647.0})
    EXPECT_EQ(stop_message([&] { set_palette_entry(1, packed); }), "Illegal function call") << packed;
  // 2^32 does not fit a 32-bit integer, so it stops with a different message from the values
  // above, which fit but are no colour.
  EXPECT_EQ(stop_message([] { set_palette_entry(1, 4294967296.0); }), "Overflow");
  for (int index : {-1, 256}) EXPECT_EQ(stop_message([&] { set_palette_entry(index, 0); }), "Illegal function call");
  // None of the refused calls may have changed an entry on its way to stopping.
  EXPECT_EQ(platform::screen.palette, platform::default_palette());
}

TEST(Palette, IsAppliedWhenShownSoEarlierPixelsChangeColourToo) {
  VirtualRun run;
  set_palette_entry(16, 0);
  set_pixel(10, 10, 16);
  // The counter is taken after the pixel is drawn, so only the palette call below can move it.
  const auto changes = platform::screen.changes;
  set_palette_entry(16, 63);
  EXPECT_GT(platform::screen.changes, changes);
  // A pixel stores its palette index, not a colour, so it still reads 16 while the entry behind it
  // has turned red.
  EXPECT_EQ(read_pixel(10, 10), 16);
  EXPECT_EQ(platform::screen.palette[16], (platform::Rgb6{63, 0, 0}));
}

TEST(Pixels, ReadBackAndOffTheScreen) {
  VirtualRun run;
  set_pixel(319, 199, 200);
  set_pixel(0, 0, 255);
  EXPECT_EQ(read_pixel(319, 199), 200);
  EXPECT_EQ(read_pixel(0, 0), 255);
  EXPECT_EQ(read_pixel(1, 0), 0);
  // The screen is 320 by 200. Points just past each edge are ignored when set and read as -1; the
  // count of two lit pixels at the end shows that none wrapped round to another row.
  const int off_screen[][2] = {{320, 0}, {-1, 5}, {0, 200}, {0, -1}, {-32768, 32767}};
  for (const auto& p : off_screen) {
    set_pixel(p[0], p[1], 7);
    EXPECT_EQ(read_pixel(p[0], p[1]), -1) << p[0] << "," << p[1];
  }
  EXPECT_EQ(lit_pixels().size(), 2u);
}

TEST(Pixels, ColoursOutsideTheIndicesStop) {
  VirtualRun run;
  for (int colour : {-1, 256}) EXPECT_EQ(stop_message([&] { set_pixel(1, 1, colour); }), "Illegal function call");
  // A coordinate past the 16-bit range stops with Overflow, unlike one that is merely off the
  // screen, which is ignored.
  EXPECT_EQ(stop_message([] { set_pixel(40000.0f, 1, 1); }), "Overflow");
}

TEST(ClearScreen, BlanksPixelsAndHomesTheCursorButKeepsThePalette) {
  VirtualRun run;
  fill_box(0, 0, 319, 199, 4);
  set_palette_entry(4, 5120);
  locate_cursor(10, 20);
  set_text_colour(9);
  clear_screen();
  EXPECT_TRUE(lit_pixels().empty());
  EXPECT_EQ(platform::screen.palette[4], (platform::Rgb6{0, 20, 0}));
  EXPECT_EQ(platform::screen.cursor.row, 1);
  EXPECT_EQ(platform::screen.cursor.column, 1);
  // Unlike set_screen_mode, which goes back to 15, clearing keeps the text colour.
  EXPECT_EQ(platform::screen.text_colour, 9);
}
// The window shows a new picture only when platform::screen.changes has moved: every
// drawing service moves it when it changes a pixel or a palette entry, and a
// call that writes exactly what is there already leaves it.
TEST(Changes, MoveWithAChangedPixelOrPaletteEntryOnly) {
  VirtualRun run;
  std::array<std::int32_t, 40> image{};
  // The order matters: the fill starts at the centre of a circle drawn before it, and
  // set_screen_mode still has a change to make after clear_screen because entry 9 keeps its new
  // colour. Each print sets the cursor first so that its second call writes to the same cells.
  const std::function<void()> services[] = {
      [] { set_pixel(5, 5, 9); },
      [] { draw_line(0, 20, 30, 25, 9); },
      [] { draw_box(40, 40, 60, 50, 9); },
      [] { fill_box(70, 70, 90, 80, 9); },
      [] { draw_circle(150, 100, 12, 9); },
      [] { draw_circle(200, 100, 12, 9, 2.0f); },
      [] { flood_fill(150, 100, 9); },
      [&] { put_block(100, 150, image); },
      [] { locate_cursor(24, 3); print_text("AB", false); },
      [] { locate_cursor(25, 3); print_number(12, false); },
      [] { set_palette_entry(9, 20); },
      [] { clear_screen(); },
      [] { set_screen_mode(); },
  };
  // The block is grabbed from a lit box and the screen then reset, so put_block later has pixels
  // to change on a black background.
  fill_box(0, 0, 10, 10, 9);
  grab_block(0, 0, 5, 5, image);
  set_screen_mode();
  for (std::size_t i = 0; i < std::size(services); ++i) {
    const auto before = platform::screen.changes;
    const auto pixels = platform::screen.pixels;
    const auto palette = platform::screen.palette;
    services[i]();
    EXPECT_NE(platform::screen.changes, before) << "service " << i << " changed something";
    // Comparing copies of the pixels and palette proves that the service really changed something,
    // so the counter did not move for nothing.
    EXPECT_TRUE(platform::screen.pixels != pixels || platform::screen.palette != palette) << "service " << i;
    const auto after = platform::screen.changes;
    // The same call now finds its own result in place and must leave the counter where it was.
    services[i]();
    EXPECT_EQ(platform::screen.changes, after) << "service " << i << " again, writing the same";
  }
}
