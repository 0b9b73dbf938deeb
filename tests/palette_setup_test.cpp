// The game's palette entries over the default palette.
#include <gtest/gtest.h>

#include "frontend/palette_setup.h"
#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "tests/support.h"

// Compares all 256 palette entries after set_palette_colours with a copy of the default palette
// that has the listed colours written over it, so a wrong colour and a stray write both fail.
TEST(PaletteSetup, SetsTheSixteenEntriesAndKeepsEveryOtherDefault) {
  testing_support::VirtualRun run;
  set_palette_colours();

  struct Entry {
    int index;
    platform::Rgb6 colour;
  };
  // Indices 201 to 210, 101 to 105 and 16, each listed once, so their order does not matter.
  const Entry game_entries[] = {
      {201, {0, 20, 0}}, {202, {0, 25, 0}},  {203, {0, 30, 0}},  {204, {0, 35, 0}}, {205, {0, 40, 0}},
      {206, {0, 45, 0}}, {207, {0, 50, 0}},  {208, {0, 15, 0}},  {209, {0, 10, 0}}, {210, {30, 45, 0}},
      {101, {40, 40, 0}}, {102, {20, 20, 0}}, {103, {35, 0, 0}}, {104, {25, 0, 0}}, {105, {15, 0, 0}},
      {16, {0, 0, 0}},
  };
  platform::Palette expected = platform::default_palette();
  for (const Entry& entry : game_entries) expected[entry.index] = entry.colour;
  for (int index = 0; index < 256; ++index) EXPECT_EQ(platform::screen.palette[index], expected[index]) << "entry " << index;
}
