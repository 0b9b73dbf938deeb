// The whole program: the screens in their order, the one seeding of the random
// generator when the title is left, the menu after a match, and QUIT.
#include <gtest/gtest.h>

#include <string>

#include "frontend/main_program.h"
#include "game/wait_tick.h"
#include "platform/host.h"
#include "platform/random_state.h"
#include "platform/services.h"
#include "tests/support.h"

namespace {

const std::string down{'\0', 80};

// tick_seconds as the game reads it at the given tick of a run started at noon.
float tick_seconds_at(int tick) {
  testing_support::VirtualRun run;
  for (int i = 0; i < tick; ++i) wait_tick();
  return tick_seconds();
}

}  // namespace

TEST(MainProgram, SeedsOnceFromTheClockWhenTheTitleIsLeftAndQuitsWithStatusZero) {
  const float seed = tick_seconds_at(250);
  platform::random_state = platform::initial_random_state;
  seed_random(seed);
  const std::uint32_t expected_state = platform::random_state;

  platform::random_state = platform::initial_random_state;
  testing_support::VirtualRun run;
  run.host.on_tick = [&](std::int64_t tick) {
    if (tick == 100 || tick == 250) run.host.press("\r");  // the intro waits from about tick 54, the title from 136
    if (tick == 260) {  // QUIT
      run.host.press(down);
      run.host.press(down);
      run.host.press("\r");
    }
  };
  int status = -1;
  try {
    main_program();
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.host.ticks(), 262);
  EXPECT_EQ(platform::random_state, expected_state);
}

TEST(MainProgram, RunsInTheRunnerFromStartThroughATwoPlayerMatchToQuit) {
  testing_support::TempDir dir;
  const std::string script =
      "at 30 state intro.json\n"
      "at 100 key enter\n"
      "at 120 state title.json\n"
      "at 250 key enter\n"
      "at 251 snapshot menu_first.png\n"  // as the first step drew it
      "at 255 state menu.json\n"
      "at 260 key down enter\n"  // TWO PLAYERS
      "at 300 state match.json\n"
      "at 310 key up\n"  // the side to kick off moves to a fresh point: the turn passes
      "at 340 state moved.json\n"
      "at 400 key esc\n"
      "at 401 snapshot menu_again.png\n"
      "at 430 state menu_again.json\n"
      "at 440 key down down enter\n";  // QUIT
  const auto result = testing_support::run_headless(dir, script, {"--max-ticks", "2000"});
  EXPECT_EQ(result.status, 0) << result.err;
  auto has = [](const std::string& json, const std::string& pair) { return json.find(pair) != std::string::npos; };
  EXPECT_TRUE(has(testing_support::read_file(dir / "intro.json"), "\"screen\": \"intro\""));
  EXPECT_TRUE(has(testing_support::read_file(dir / "title.json"), "\"screen\": \"title\""));
  const std::string menu = testing_support::read_file(dir / "menu.json");
  EXPECT_TRUE(has(menu, "\"screen\": \"menu\""));
  EXPECT_TRUE(has(menu, "\"menu_item\": 1"));
  const std::string match = testing_support::read_file(dir / "match.json");
  EXPECT_TRUE(has(match, "\"screen\": \"match\""));
  EXPECT_TRUE(has(match, "\"one_player\": 0"));
  const std::string moved = testing_support::read_file(dir / "moved.json");
  const bool side1_began = has(match, "\"side_to_move\": 1"), side2_began = has(match, "\"side_to_move\": 2");
  EXPECT_TRUE(side1_began || side2_began);
  EXPECT_TRUE(has(moved, side1_began ? "\"side_to_move\": 2" : "\"side_to_move\": 1"));
  const std::string menu_again = testing_support::read_file(dir / "menu_again.json");
  EXPECT_TRUE(has(menu_again, "\"screen\": \"menu\""));
  EXPECT_TRUE(has(menu_again, "\"menu_item\": 1"));
  EXPECT_TRUE(has(menu_again, "\"side1_score\": 0"));
  EXPECT_TRUE(has(menu_again, "\"match_minutes\": 0"));
  const std::string first_picture = testing_support::read_file(dir / "menu_first.png");
  EXPECT_FALSE(first_picture.empty());
  EXPECT_EQ(testing_support::read_file(dir / "menu_again.png"), first_picture);
}
