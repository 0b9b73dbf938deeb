// The clock, the idle detection that keeps busy loops free, keys and random numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "game/wait_tick.h"
#include "platform/pacing.h"
#include "platform/random_state.h"
#include "platform/run.h"
#include "platform/services.h"
#include "tests/support.h"

using platform::counts_per_tick;
using testing_support::VirtualRun;

// The clock, key and present tests run on hosts whose time moves only when something waits, so
// results are exact tick counts and not measured durations. Their loops end only because repeated
// reads and polls give way to the next tick. The random tests need no host and set the shared
// state themselves before calling.
TEST(Random, FirstDrawFromTheStartState) {
  platform::random_state = platform::initial_random_state;
  EXPECT_FLOAT_EQ(random_unit(), 11837123.0f / 16777216.0f);
  EXPECT_EQ(platform::random_state, 11837123u);
}

TEST(Random, SeedingKeepsTheLowByteAndTakesTheHighWordsOfTheDouble) {
  platform::random_state = 0x123456;
  seed_random(43199.96f);  // the double 0x40E517FE_C0000000: w3 0x40E5, w2 0x17FE
  // 0x40E5 ^ 0x17FE is 0x571B, so the state becomes 0x571B56: 0x1234 is replaced and 0x56 stays.
  // The same seed therefore gives the same state only from the same low byte.
  EXPECT_EQ(platform::random_state, ((0x40E5u ^ 0x17FEu) << 8) | 0x56u);
}

TEST(Clock, TickSecondsHoldsStillWithinATick) {
  VirtualRun run("12:00:00.00");
  const float first = tick_seconds();
  EXPECT_EQ(first, 43199.98f);  // the tick before noon started at 11:59:59.98
  EXPECT_EQ(tick_seconds(), first);
  EXPECT_EQ(run.host.ticks(), 0);
  const float next = tick_seconds();  // a loop: this read waits for the tick
  EXPECT_EQ(run.host.ticks(), 1);
  // A tick is about 0.055 s, and floats near 43200 lie about 0.004 apart, so the difference cannot
  // be compared exactly.
  EXPECT_NEAR(next - first, 0.05f, 0.011f);
}

TEST(Clock, EveryWaitTickTakesOneTickAlsoRightAfterAnother) {
  VirtualRun run;
  for (int i = 1; i <= 10; ++i) {
    wait_tick();
    EXPECT_EQ(run.host.ticks(), i);
  }
  // Drawing between two waits takes no tick of its own and does not shorten the next wait.
  set_pixel(0, 0, 1);
  wait_tick();
  EXPECT_EQ(run.host.ticks(), 11);
}

TEST(Clock, TimeOfDayTextRoundsToTheNearestSecond) {
  VirtualRun run("23:59:58.40");
  EXPECT_EQ(time_of_day_text(), "23:59:58");
  // 58.40 plus 0.66 is about 59.06, which rounds to 59.
  platform::wait_until(run.host.now() + 12 * counts_per_tick, false);  // about 0.66 s later
  EXPECT_EQ(time_of_day_text(), "23:59:59");
}

TEST(Clock, WrapsAtMidnightAndWaitTickSeesTheWrap) {
  VirtualRun run("23:59:59.97");
  const float before = tick_seconds();
  EXPECT_GT(before, 86399.0f);
  // Midnight is 0.03 s away, less than a tick, so one wait crosses it. The reading then falls from
  // above 86399 to 0; a wait for a larger value would not end.
  wait_tick();
  EXPECT_EQ(tick_seconds(), 0.0f);
  EXPECT_EQ(time_of_day_text(), "00:00:00");
}

TEST(Keys, PollReturnsPressesInOrderAndEmptyWhenNoneWaits) {
  VirtualRun run;
  EXPECT_EQ(poll_key(), "");
  run.host.press("\r");
  // The key is two characters, the first of them zero; a plain C string would end there.
  run.host.press(std::string{'\0', 72});
  EXPECT_EQ(poll_key(), "\r");
  EXPECT_EQ(poll_key(), std::string({'\0', 72}));
  EXPECT_EQ(poll_key(), "");
}

TEST(Keys, ALoopPollingForAKeyLetsVirtualTimeRunToThePress) {
  VirtualRun run;
  // The press comes only when tick 40 is reached, so a poll that never let time move would hang
  // the loop below.
  run.host.on_tick = [&](std::int64_t tick) {
    if (tick == 40) run.host.press("\r");
  };
  int polls = 0;
  while (poll_key() != "\r") ++polls;
  EXPECT_EQ(run.host.ticks(), 40);
  EXPECT_LE(polls, 2 * 40 + 2);  // about one blocked poll per tick, never a spin
}

// The text function called between two polls must not count as work that holds time still, so the
// bound is the same as without it.
TEST(Keys, ALoopComparingEachKeyWithATextFunctionStillOnlyWaits) {
  VirtualRun run;
  run.host.on_tick = [&](std::int64_t tick) {
    if (tick == 40) run.host.press("\r");
  };
  int polls = 0;
  while (poll_key() != char_text(13)) ++polls;
  EXPECT_EQ(run.host.ticks(), 40);
  EXPECT_LE(polls, 2 * 40 + 2);
}

// The window is handed a picture only when one of its pixels (or the palette)
// changed: a frame that draws what is already there costs it nothing.
TEST(Present, OnlyWhenAPixelOrThePaletteChanged) {
  struct CountingHost final : platform::Host {
    platform::TimerCount now() override { return time; }
    platform::TimerCount start_time_of_day() override { return 0; }
    // Time jumps straight to the deadline, and max keeps it from running back when the deadline
    // has passed.
    void wait(platform::TimerCount deadline, bool) override { time = std::max(time, deadline); }
    std::optional<std::string> take_key() override { return std::nullopt; }
    void present(const platform::Screen&) override { ++presents; }
    platform::TimerCount time = 0;
    int presents = 0;
  } host;
  platform::install_host(&host);
  const auto next_tick = [&] { platform::wait_until(host.time + counts_per_tick, false); };
  set_screen_mode();
  next_tick();
  EXPECT_EQ(host.presents, 1);  // the first picture
  // The counts are running totals, and each frame draws on what the earlier ones left, so the
  // order matters. Pixel (1, 1) set to 9 gives 2, the same again stays at 2, and setting it to 10
  // at the end gives 5. The repeated text first moves the cursor back, or it would land elsewhere
  // and change pixels.
  const struct {
    const char* what;
    void (*draw)();
    int presents;
  } frames[] = {
      {"a new pixel", [] { set_pixel(1, 1, 9); }, 2},
      {"the same pixel", [] { set_pixel(1, 1, 9); }, 2},
      {"text", [] { print_text("AB", false); }, 3},
      {"the same text", [] { locate_cursor(1, 1); print_text("AB", false); }, 3},
      {"nothing", [] {}, 3},
      {"a palette entry", [] { set_palette_entry(9, 63); }, 4},
      {"the same entry", [] { set_palette_entry(9, 63); }, 4},
      {"the pixel again, changed", [] { set_pixel(1, 1, 10); }, 5},
  };
  for (const auto& frame : frames) {
    frame.draw();
    next_tick();
    EXPECT_EQ(host.presents, frame.presents) << frame.what;
  }
  // The host is a local object, so it must be removed before it goes out of scope. The checks
  // above are EXPECTs, which do not return early and skip this.
  platform::install_host(nullptr);
}
