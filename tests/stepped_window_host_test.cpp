// The window's stepped host on the host's clock: a recording names the
// moments its keys reached the game, a replay hands them over at theirs, a
// quit is recorded as a stop at the next tick, and a pause stops the game's
// time in both.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/files/recording_file.h"
#include "platform/script/script.h"
#include "platform/sdl/stepped_window_host.h"
#include "platform/services.h"
#include "tests/support.h"

using namespace std::chrono_literals;
using platform::counts_per_tick;
using platform::ProgramEnd;
using platform::sdl::SteppedWindowHost;
using testing_support::read_file;
using testing_support::TempDir;

namespace {

platform::Script script_of(const std::string& text) {
  return std::get<platform::Script>(platform::parse_script(text, 1000));
}

}  // namespace

TEST(SteppedWindowHost, AKeyInAWaitAKeyMayEndIsRecordedWithinTheTickAndAQuitAsAStop) {
  TempDir dir;
  const platform::TimerCount noon = 12 * 3600 * platform::timer_hz;
  platform::RecordingFile recording((dir / "session.txt").string(), "a test", noon, {});
  SteppedWindowHost host(recording, noon);
  std::thread person([&] {
    std::this_thread::sleep_for(20ms);
    host.press("q", false);
  });
  host.wait(10 * counts_per_tick, true);  // ended by the key, within the tick it came in
  person.join();
  // Tick 0, unless a loaded machine was slow to start the person's thread.
  const std::int64_t tick = host.ticks();
  EXPECT_LT(tick, 10);
  EXPECT_GT(host.since_tick(), 0);
  EXPECT_EQ(host.take_key(), "q");
  const platform::TimerCount taken_within = host.since_tick();
  host.request_quit();
  EXPECT_THROW(host.wait(10 * counts_per_tick, false), ProgramEnd);

  const std::string text = read_file(dir / "session.txt");
  EXPECT_EQ(text.rfind("# Recorded by a test on ", 0), 0u) << text;
  EXPECT_NE(text.find("\nstart 12:00:00+0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nat " + std::to_string(tick) + "+" + std::to_string(taken_within) + " key q\n"),
            std::string::npos)
      << text;
  const std::string stop = "at " + std::to_string(tick + 1) + " stop\n";
  EXPECT_EQ(text.substr(text.size() - stop.size()), stop) << text;
  // What it wrote is a script the runner reads.
  EXPECT_TRUE(std::holds_alternative<platform::Script>(platform::parse_script(text, 1000)));
}

TEST(SteppedWindowHost, AReplayHandsItsKeysOverAtTheirMomentsAndAPauseStopsTheGamesTime) {
  const platform::Script script = script_of("start 12:00:00+0\nat 2 key a\nat 3+100 key b\n");
  SteppedWindowHost host(script);
  host.wait(2 * counts_per_tick + 10, false);
  EXPECT_EQ(host.take_key(), "a");

  const auto before = std::chrono::steady_clock::now();
  std::thread person([&] {
    host.set_paused(true);
    std::this_thread::sleep_for(300ms);
    host.set_paused(false);
  });
  host.wait(4 * counts_per_tick, true);  // ended by b, 100 counts into tick 3
  person.join();
  EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
  EXPECT_EQ(host.ticks(), 3);
  EXPECT_EQ(host.since_tick(), 100);
  EXPECT_EQ(host.take_key(), "b");
  // Other keys of the person do nothing; Esc ends the replay at the next tick.
  host.press("x", false);
  host.press(esc_key, false);
  EXPECT_THROW(host.wait(10 * counts_per_tick, false), ProgramEnd);
  EXPECT_EQ(host.take_key(), std::nullopt);
}
