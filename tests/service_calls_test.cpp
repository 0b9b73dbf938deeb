// Every drawing and text-output service counts itself, so that the idle
// detection never takes a loop that draws or reads pixels for one that only
// waits. The text functions are pure and do not: a loop that compares each
// key with char_text(13) still only waits.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/pacing.h"
#include "platform/services.h"
#include "tests/support.h"

TEST(ServiceCalls, EveryDrawingAndTextOutputServiceCountsItself) {
  testing_support::VirtualRun run;
  std::array<std::int32_t, 4> image{};
  const std::function<void()> services[] = {
      [] { set_screen_mode(); },
      [] { set_palette_entry(1, 0); },
      [] { clear_screen(); },
      [] { set_pixel(1, 1, 1); },
      [] { read_pixel(1, 1); },
      [] { draw_line(0, 0, 1, 1, 1); },
      [] { draw_box(0, 0, 1, 1, 1); },
      [] { fill_box(0, 0, 1, 1, 1); },
      [] { draw_circle(5, 5, 1, 1); },
      [] { draw_circle(5, 5, 1, 1, 1.0f); },
      [] { flood_fill(5, 5, 1); },
      [] { flood_fill(5, 5, 2, 1); },
      [&] { grab_block(0, 0, 1, 1, image); },
      [&] { put_block(0, 0, image); },
      [] { locate_cursor(1, 1); },
      [] { set_text_colour(1); },
      [] { print_text("A", false); },
      [] { print_number(1, false); },
  };
  for (std::size_t i = 0; i < std::size(services); ++i) {
    const auto before = platform::service_calls;
    services[i]();
    EXPECT_EQ(platform::service_calls, before + 1) << "service " << i;
  }
}

TEST(ServiceCalls, TheTextFunctionsDoNotCount) {
  const auto before = platform::service_calls;
  char_text(65);
  left_part("AB", 1);
  right_part("AB", 1);
  middle_part("AB", 1, 1);
  text_length("AB");
  text_value("1");
  whole_part(1.5f);
  EXPECT_EQ(platform::service_calls, before);
}
