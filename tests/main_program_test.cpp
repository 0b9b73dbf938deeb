// The whole program: the screens in their order, the one seeding of the random
// generator when the title is left, and QUIT.
#include <gtest/gtest.h>

#include <string>

#include "frontend/main_program.h"
#include "match/wait_tick.h"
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
