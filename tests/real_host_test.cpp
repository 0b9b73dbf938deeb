// The window backend's clock, waits and hand-over of frames and keys.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/pacing.h"
#include "platform/run.h"
#include "platform/sdl/real_host.h"
#include "platform/services.h"

using namespace std::chrono_literals;
using platform::ProgramEnd;
using platform::timer_hz;
using platform::sdl::counts_in;
using platform::sdl::RealHost;
using platform::sdl::time_of_counts;
using platform::sdl::time_of_day_counts;

// The conversion rounds down: one nanosecond short of a second is still timer_hz - 1. At over a
// million counts a second, 400 days (about 3.5e16 ns) times the rate no longer fits in 64 bits, so
// a plain multiply before the divide would fail the last check.
TEST(RealHost, NanosecondsBecomeTimerCountsExactly) {
  EXPECT_EQ(counts_in(0ns), 0);
  EXPECT_EQ(counts_in(1s), timer_hz);
  EXPECT_EQ(counts_in(999'999'999ns), timer_hz - 1);
  EXPECT_EQ(counts_in(54'925'401ns), 65'535);  // just before the first tick
  EXPECT_EQ(counts_in(54'925'402ns), 65'536);
  EXPECT_EQ(counts_in(std::chrono::hours(24 * 400)), 400LL * 86'400 * timer_hz);  // no overflow in a long run
}

// This direction has to round up where counts_in rounds down. Count 65,536 falls between
// 54,925,401 and 54,925,402 ns; the lower value would still read as 65,535, and a wait for that
// deadline would end one count early.
TEST(RealHost, ADeadlineBecomesTheFirstNanosecondThatReachesIt) {
  for (platform::TimerCount counts : {0LL, 1LL, 65'536LL, 1'193'181LL, 1'193'183LL, 86'400LL * timer_hz + 12'345}) {
    const auto at = time_of_counts(counts);
    EXPECT_EQ(counts_in(at), counts) << counts;
    // Count 0 is reached at 0 ns, so it has no earlier nanosecond to compare.
    if (counts > 0) {
      EXPECT_LT(counts_in(at - 1ns), counts) << counts;
    }
  }
}

TEST(RealHost, TimeOfDayKeepsTheSubsecond) {
  std::tm local{};
  local.tm_hour = 12, local.tm_min = 34, local.tm_sec = 56;
  // 12:34:56 is second 45,296 of the day, and the 500 ms add half of timer_hz.
  EXPECT_EQ(time_of_day_counts(local, 500ms), (12 * 3600 + 34 * 60 + 56) * timer_hz + timer_hz / 2);
  local.tm_hour = 23, local.tm_min = 59, local.tm_sec = 60;  // a leap second
  // Second 60 would make 86,400, a full day and so outside the range of a time of day; it is held
  // at 86,399, the same as second 59.
  EXPECT_EQ(time_of_day_counts(local, 0ns), (86'400 - 1) * timer_hz);
}

TEST(RealHost, StartsWithinTheDayAndRunsForward) {
  RealHost host;
  EXPECT_GE(host.start_time_of_day(), 0);
  EXPECT_LT(host.start_time_of_day(), platform::counts_per_day);
  const auto first = host.now();
  // Two readings in a row can fall on the same count, so the test waits for the next one before it
  // compares.
  host.wait(first + 1, false);
  EXPECT_GT(host.now(), first);
  host.wait(0, false);  // a deadline passed returns at once
}

TEST(RealHost, AKeyPressWakesAWaitThatAsksForKeys) {
  RealHost host;
  // The deadline is 1000 seconds away, so a quick end shows that the key ended the wait. The press
  // may come before or after the thread starts waiting, and both orders must work.
  std::thread game([&] { host.wait(host.now() + 1000 * timer_hz, true); });
  host.press("\r");
  game.join();
  EXPECT_EQ(host.take_key(), "\r");
  EXPECT_EQ(host.take_key(), std::nullopt);
}

TEST(RealHost, AQuitRequestEndsAWaitAndTheNextCheckpoint) {
  RealHost host;
  int status = -1;
  // The exception is caught inside the thread, since one that leaves a thread's function
  // terminates the program. The status is read only after the join.
  std::thread game([&] {
    try {
      host.wait(host.now() + 1000 * timer_hz, false);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
  });
  host.request_quit();
  game.join();
  EXPECT_EQ(status, 0);
  EXPECT_THROW(host.check_quit(), ProgramEnd);
  // The request stays in force: even a deadline already passed, which otherwise returns at once,
  // now throws.
  EXPECT_THROW(host.wait(0, false), ProgramEnd);
}

TEST(RealHost, APresentedFrameIsTakenOnceWithItsPalette) {
  RealHost host;
  int wakes = 0;
  // The counter is a plain int read right after present, so the callback has to run within that
  // call.
  host.on_present = [&] { ++wakes; };
  platform::sdl::Frame frame;
  std::uint64_t serial = 0;
  EXPECT_FALSE(host.take_frame(frame, serial));

  platform::Screen screen;
  screen.pixels[1234] = 44;
  screen.palette[44] = {63, 63, 0};
  host.present(screen);
  EXPECT_EQ(wakes, 1);
  ASSERT_TRUE(host.take_frame(frame, serial));
  EXPECT_EQ(frame.pixels[1234], 44);
  EXPECT_EQ(frame.palette[44], (platform::Rgb6{63, 63, 0}));
  EXPECT_FALSE(host.take_frame(frame, serial));
}

TEST(RealHost, ALoopOnTheClockSleepsWhileAKeyWaits) {
  // A held key fills the queue faster than a screen takes its keys; the
  // screen's wait for the next tick must still sleep, not spin.
  RealHost host;
  // tick_seconds takes no host argument and reads the installed one. That host is a local of this
  // test, so it is uninstalled before it goes out of scope.
  platform::install_host(&host);
  const std::string down{'\0', 'P'};
  host.press(down);
  const float start = tick_seconds();
  int reads = 0;
  while (tick_seconds() == start) ++reads;
  // A loop that spun until the next tick would count far more reads than two.
  EXPECT_LE(reads, 2);
  EXPECT_EQ(host.take_key(), down);
  platform::install_host(nullptr);
}

TEST(RealHost, WhilePausedTheGamesTimeStandsStill) {
  RealHost host;
  host.set_paused(true);
  const auto paused_at = host.now();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(host.now(), paused_at);
  host.set_paused(false);
  // It goes on from where it stood: the paused time is absent.
  EXPECT_LT(host.now() - paused_at, counts_in(40ms));
}

TEST(RealHost, AWaitLastsThroughAPauseAndEndsLaterByIt) {
  RealHost host;
  const auto deadline = host.now() + counts_in(20ms);
  host.set_paused(true);
  // Atomic, because this thread reads it while the other may be writing it.
  std::atomic<bool> woke{false};
  std::thread game([&] {
    host.wait(deadline, false);
    woke = true;
  });
  std::this_thread::sleep_for(100ms);  // five times the wait: it still waits
  EXPECT_FALSE(woke);
  host.set_paused(false);
  game.join();
  EXPECT_GE(host.now(), deadline);
}

TEST(RealHost, AQuitEndsAPausedWait) {
  RealHost host;
  host.set_paused(true);
  std::thread window([&] {
    std::this_thread::sleep_for(20ms);
    host.request_quit();
  });
  // Paused time never reaches the deadline, so only the quit can end this wait. The macro catches
  // the exception, which lets the join below run; destroying a thread that is still joinable would
  // terminate the program.
  EXPECT_THROW(host.wait(host.now() + counts_in(1h), false), ProgramEnd);
  window.join();
}
