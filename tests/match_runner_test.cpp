// A whole match through the headless runner, as a person would leave it
// running: from the menu to full time and back on Enter.
#include <gtest/gtest.h>

#include <string>

#include "tests/support.h"

using testing_support::read_file;
using testing_support::run_headless;
using testing_support::TempDir;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MatchThroughTheRunner, AnUntouchedMatchEndsAtFullTimeAndEnterGoesBackToTheMenu) {
  TempDir dir;
  // Intro, title, then TWO PLAYERS; 721 wall-clock seconds of match later,
  // at about tick 13,390, full time.
  const auto result = run_headless(dir,
                                   "at 100 key enter\n"
                                   "at 250 key enter\n"
                                   "at 260 key down enter\n"
                                   "at 300 state match.json\n"
                                   "at 13300 state before_full_time.json\n"
                                   "at 13500 state full_time.json\n"
                                   "at 13500 palette full_time.txt\n"
                                   "at 13500 key enter\n"
                                   "at 13510 state menu.json\n"
                                   "at 13510 stop\n");
  ASSERT_EQ(result.status, 0) << result.err;

  const auto match = read_file(dir / "match.json");
  EXPECT_TRUE(has(match, "\"screen\": \"match\"")) << match;
  EXPECT_TRUE(has(match, "\"one_player\": 0")) << match;
  const auto before = read_file(dir / "before_full_time.json");
  EXPECT_TRUE(has(before, "\"screen\": \"match\"")) << before;
  EXPECT_TRUE(has(before, "\"match_minutes\": 89")) << before;

  const auto full_time = read_file(dir / "full_time.json");
  EXPECT_TRUE(has(full_time, "\"screen\": \"full_time\"")) << full_time;
  EXPECT_TRUE(has(full_time, "\"match_minutes\": 90,\n  \"match_seconds\": 8,")) << full_time;
  const auto palette = read_file(dir / "full_time.txt");
  EXPECT_TRUE(has(palette, "\n81 27 0 0\n")) << palette;
  EXPECT_TRUE(has(palette, "\n87 63 0 0\n")) << palette;

  // Enter reaches the menu, which resets the clock.
  const auto menu = read_file(dir / "menu.json");
  EXPECT_TRUE(has(menu, "\"screen\": \"menu\"")) << menu;
  EXPECT_TRUE(has(menu, "\"match_minutes\": 0,\n  \"match_seconds\": 0,")) << menu;
}

}  // namespace
