// The intro banner: its picture, its pacing by music pauses, and Enter at any step.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/intro.h"
#include "frontend/palette_setup.h"
#include "platform/frame/frame_buffer.h"
#include "platform/host.h"
#include "platform/screen.h"
#include "tests/support.h"

namespace {

using platform::counts_per_player_tick;

// Midnight falls on a tick, so clock tick k is at 32k player ticks.
const char* const on_a_tick = "00:00:00.00";

const char* const typed_text = "S O F T W A R E";

// The text line: row 22, column 12, 15 cells.
constexpr int text_left = 88, text_top = 168, text_cells = 15;

using TextLine = std::array<std::uint8_t, text_cells * 8 * 8>;

TextLine text_line() {
  TextLine line{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < text_cells * 8; ++x) line[y * text_cells * 8 + x] = platform::screen.pixels[(text_top + y) * 320 + text_left + x];
  return line;
}

// The text line with its first `typed` characters printed in colour 40.
TextLine expected_text_line(int typed) {
  const platform::Screen saved = platform::screen;
  clear_screen();
  set_text_colour(40);
  locate_cursor(22, 12);
  print_text(std::string(typed_text).substr(0, typed), false);
  const TextLine line = text_line();
  platform::screen = saved;
  return line;
}

// The 42-edged apex of the left panel's upper fan sits one row below the
// apex of the last step drawn: (100, 49 + steps).
int fan_steps_drawn() {
  int lowest = 49;
  for (int y = 49; y <= 100; ++y)
    if (read_pixel(100, y) != 44) lowest = y;
  return lowest - 49;
}

struct EnterCase {
  std::int64_t enter_tick;    // clock tick at which Enter is pressed
  int fan_steps;              // fans drawn when the intro returns
  int typed;                  // characters of the text shown
  std::int64_t return_count;  // when it returns, in player ticks from the start
};

// The pauses: "p5" 240 player ticks, "p64" 18, "p32" 37. The fans start
// after 258, step k ends at 258 + 18k; text step j ends at 1158 + 37j.
const EnterCase enter_cases[] = {
    {8, 1, 0, 276},        // during the opening pause: the first step still draws
    {20, 22, 0, 654},      // during the fans
    {36, 50, 0, 1158},     // during the last fan step: no text
    {37, 50, 0, 1195},     // during the first text pause: nothing printed
    {40, 50, 3, 1306},     // "S O": the fourth step's text is not printed
    {53, 50, 14, 1713},    // during the last text pause: the final E is missing
    {100, 50, 15, 100 * 32},  // after the typing, from the wait for Enter
};

}  // namespace

TEST(Intro, EnterEndsItAtTheStepItFalls) {
  for (const EnterCase& c : enter_cases) {
    SCOPED_TRACE("Enter at tick " + std::to_string(c.enter_tick));
    testing_support::VirtualRun run(on_a_tick);
    set_palette_colours();
    const TextLine expected_text = expected_text_line(c.typed);
    run.host.on_tick = [&](std::int64_t tick) {
      if (tick == c.enter_tick) run.host.press("\r");
    };
    show_intro();
    EXPECT_EQ(run.host.now(), c.return_count * counts_per_player_tick);
    EXPECT_EQ(fan_steps_drawn(), c.fan_steps);
    EXPECT_TRUE(text_line() == expected_text);
  }
}

TEST(Intro, KeysOtherThanEnterAreDroppedOnePerStep) {
  testing_support::VirtualRun run(on_a_tick);
  set_palette_colours();
  run.host.on_tick = [&](std::int64_t tick) {
    if (tick == 8) {
      run.host.press("a");
      run.host.press(std::string{'\0', 72});
      run.host.press("\r");
    }
  };
  show_intro();
  EXPECT_EQ(fan_steps_drawn(), 3);  // steps 1 and 2 each took one key, step 3 the Enter
}

TEST(Intro, TypesInAboutThreeSecondsThenWaitsAndShowsTheWholeBanner) {
  testing_support::VirtualRun run(on_a_tick);
  set_palette_colours();
  const TextLine full_text = expected_text_line(text_cells);
  std::int64_t typed_at = -1;
  run.host.on_tick = [&](std::int64_t tick) {
    if (typed_at < 0 && text_line() == full_text) typed_at = tick;
    if (tick == 500) run.host.press("\r");
  };
  show_intro();
  // 1713 player ticks of pauses end within tick 53; the picture is seen at 54.
  EXPECT_EQ(typed_at, 54);
  EXPECT_EQ(run.host.ticks(), 500);

  struct Point {
    int x, y, colour;
    const char* where;
  };
  const Point points[] = {
      {54, 44, 4, "outer plate, corner"},        {241, 156, 4, "outer plate, corner"},
      {147, 100, 40, "banner face between the panels"},
      {59, 100, 42, "left panel border"},         {141, 151, 42, "left panel border, corner"},
      {154, 100, 42, "right panel border"},       {236, 49, 42, "right panel border, corner"},
      {65, 60, 44, "left panel face"},            {100, 140, 44, "left panel, between the lower fans"},
      {100, 70, 40, "left upper fan"},            {100, 99, 42, "left upper fan's edged apex"},
      {100, 100, 44, "below the left upper fan"}, {85, 148, 40, "left lower fan, left triangle"},
      {115, 148, 40, "left lower fan, right triangle"},
      {195, 130, 40, "right lower fan"},          {195, 101, 42, "right lower fan's edged apex"},
      {195, 100, 44, "above the right lower fan"},
      {178, 55, 40, "right upper fan, left triangle"},
      {212, 55, 40, "right upper fan, right triangle"},
      {195, 60, 44, "right panel, between the upper fans"},
      {10, 10, 0, "the black screen around it"},
  };
  for (const Point& p : points) EXPECT_EQ(read_pixel(p.x, p.y), p.colour) << p.where << " (" << p.x << "," << p.y << ")";
}

TEST(Intro, EachFanIsSolidWithinItsSlantedEdges) {
  testing_support::VirtualRun run(on_a_tick);
  set_palette_colours();
  run.host.on_tick = [&](std::int64_t tick) {
    if (tick == 60) run.host.press("\r");
  };
  show_intro();
  // Left panel's upper fan: on each row its pixels form one run, 40 inside and
  // 42 at both ends, with the panel face on either side.
  for (int y = 52; y <= 96; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    std::vector<int> row;
    for (int x = 60; x <= 140; ++x) row.push_back(read_pixel(x, y));
    int first = 0, last = static_cast<int>(row.size()) - 1;
    while (row[first] == 44) ++first;
    while (row[last] == 44) --last;
    EXPECT_EQ(row[first], 42);
    EXPECT_EQ(row[last], 42);
    for (int x = first + 1; x < last; ++x) EXPECT_NE(row[x], 44);
  }
}
