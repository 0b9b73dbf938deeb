// The match clock: eight match seconds per wall-clock second, shown as shaded
// digits in the panel's display strip.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/wait_tick.h"
#include "match/clock.h"
#include "match/frame.h"
#include "match/pitch.h"
#include "match/state.h"
#include "platform/services.h"
#include "tests/match_support.h"
#include "tests/support.h"

using match_support::display_strip;
using testing_support::VirtualRun;

namespace {

struct ClockTime {
  float minutes, seconds;
};

void show(ClockTime time) {
  match_minutes = time.minutes;
  match_seconds = time.seconds;
  show_clock();
}

// A stamp that would write only what the strip already shows is left out:
// the same pixels, the same loop variables, and screen.changes unmoved, so the
// window shows nothing new. Anything drawn over the strip brings it back.
TEST(ShowClock, TheSameDigitsAgainChangeNothing) {
  VirtualRun run;
  draw_pitch();
  show({5, 40});
  const auto stamped = platform::screen.pixels;
  const float shade = digit_shade, x = scan_x, y = scan_y;
  const auto changes = platform::screen.changes;
  show({5, 40});
  EXPECT_EQ(platform::screen.changes, changes);
  EXPECT_EQ(platform::screen.pixels, stamped);
  EXPECT_EQ(digit_shade, shade);
  EXPECT_EQ(scan_x, x);
  EXPECT_EQ(scan_y, y);
  EXPECT_EQ(scan_x, 55);
  EXPECT_EQ(scan_y, 7);

  for (const auto [px, py, colour] : {std::array{230, 99, 0}, std::array{240, 101, 7}, std::array{274, 103, 30}}) {
    set_pixel(px, py, colour == 0 ? 22 : colour);
    show({5, 40});
    EXPECT_EQ(platform::screen.pixels, stamped) << px << "," << py;
  }
  show({5, 48});
  EXPECT_NE(platform::screen.pixels, stamped);
}

TEST(ShowClock, CopiesTheStencilIntoTheStripInShadesThatBrightenDownward) {
  VirtualRun run;
  draw_pitch();
  show({5, 40});
  const std::array shades{22, 23, 25, 26, 28, 30, 31};
  int digit_pixels = 0;
  for (int row = 0; row <= 6; ++row)
    for (int column = 0; column <= 54; ++column) {
      const bool stencil = read_pixel(256 + column, 8 + row) == 16;
      EXPECT_EQ(read_pixel(220 + column, 97 + row), stencil ? shades[row] : 0) << column << "," << row;
      digit_pixels += stencil;
    }
  EXPECT_GT(digit_pixels, 40);
  // The strip around the copied window, and the stencil's eighth row, stay black.
  for (int y = 95; y <= 106; ++y)
    for (int x = 213; x <= 285; ++x)
      if (x < 220 || x > 274 || y < 97 || y > 103) {
        EXPECT_EQ(read_pixel(x, y), 0) << x << "," << y;
      }
  // The stencil itself: invisible colour 16 on black, from column 32 of row 2.
  for (int y = 8; y <= 15; ++y)
    for (int x = 248; x <= 319; ++x) {
      const int colour = read_pixel(x, y);
      EXPECT_TRUE(colour == 0 || colour == 16) << x << "," << y;
      if (x < 256) {
        EXPECT_EQ(colour, 0) << "the sign's blank";
      }
    }
}

TEST(ShowClock, WipesTheDigitsOfTheLastDisplay) {
  const std::pair<ClockTime, ClockTime> changes[] = {
      {{0, 56}, {1, 0}}, {{9, 56}, {10, 0}}, {{89, 56}, {90, 0}}, {{47, 16}, {47, 24}}};
  for (const auto& [before, after] : changes) {
    VirtualRun run;
    draw_pitch();
    show(after);
    const auto fresh = display_strip();
    clear_screen();
    draw_pitch();
    show(before);
    EXPECT_NE(display_strip(), fresh);
    show(after);
    EXPECT_EQ(display_strip(), fresh) << after.minutes << ":" << after.seconds;
  }
}

TEST(UpdateClock, AddsEightForEachChangeOfTheWallClocksSecond) {
  const std::pair<ClockTime, ClockTime> advances[] = {
      {{0, 0}, {0, 8}}, {{0, 56}, {1, 0}}, {{5, 16}, {5, 24}}, {{89, 56}, {90, 0}}, {{90, 0}, {90, 8}}};
  for (const auto& [before, after] : advances) {
    VirtualRun run("12:00:00.00");
    last_wall_seconds = 0;
    match_minutes = before.minutes;
    match_seconds = before.seconds;
    update_clock();  // the same second: nothing
    EXPECT_EQ(match_minutes, before.minutes);
    EXPECT_EQ(match_seconds, before.seconds);
    while (time_of_day_text() == "12:00:00") wait_tick();
    update_clock();
    EXPECT_EQ(wall_seconds, 1);
    EXPECT_EQ(last_wall_seconds, 1);
    EXPECT_EQ(match_minutes, after.minutes);
    EXPECT_EQ(match_seconds, after.seconds);
    update_clock();  // still the same second
    EXPECT_EQ(match_seconds, after.seconds);
  }
}

TEST(UpdateClock, FirstUpdateOfAMatchComparesWithTheLastReadingOfTheRun) {
  VirtualRun run("12:00:07.00");
  last_wall_seconds = 0;
  match_minutes = 0;
  match_seconds = 0;
  update_clock();
  EXPECT_EQ(match_seconds, 8);
  EXPECT_EQ(last_wall_seconds, 7);
}

TEST(UpdateClock, AMatchMinuteLastsEightWallClockSecondsOfFrames) {
  VirtualRun run("12:00:00.00");
  last_wall_seconds = 0;
  match_support::kicked_off_match();
  match_support::press_enter_at_full_time(run);  // a clock run wild would end here
  int frames = 0;
  auto run_frames_until = [&](const char* time) {
    while (time_of_day_text() != time) {
      match_frame();
      ++frames;
    }
  };
  run_frames_until("12:00:08");
  EXPECT_EQ(match_minutes, 1);
  EXPECT_EQ(match_seconds, 0);
  run_frames_until("12:01:00");  // 60 changes of the second: 7 minutes and 4 steps
  EXPECT_EQ(match_minutes, 7);
  EXPECT_EQ(match_seconds, 32);
  EXPECT_EQ(frames, run.host.ticks());     // an idle frame waits one tick
  EXPECT_NEAR(frames, 59.5 * 18.2065, 2);  // the text turns to :00 half a second early
}

}  // namespace
