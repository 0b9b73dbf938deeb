// The three sound effects: the tones they queue and how long they hold the caller.
#include <gtest/gtest.h>

#include "match/sound_effects.h"
#include "platform/sound/music_state.h"
#include "platform/sound/sound_queue.h"
#include "tests/sound_log_rows.h"
#include "tests/support.h"

using testing_support::logged_tones;
using testing_support::logged_tones_without_starts;
using testing_support::player_ticks_in_counts;
using testing_support::Tone;
using testing_support::VirtualRun;

namespace {

// Both ends are included, and the sign of step picks the comparison, so the same loop climbs or
// falls. From 50 to 500 by 25 makes 450 / 25 + 1 = 19 tones.
std::vector<Tone> sweep(int from, int to, int step) {
  std::vector<Tone> tones;
  for (int frequency = from; step > 0 ? frequency <= to : frequency >= to; frequency += step)
    tones.push_back({frequency, 6});
  return tones;
}

TEST(SoundEffects, TheGoalSweepRisesAndFallsWith500HertzTwice) {
  VirtualRun run;
  platform::record_sound();
  play_sound_effect(1);
  auto expected = sweep(50, 500, 25);
  const auto falling = sweep(500, 50, -25);
  // Each half has 19 tones and the turning tone 500 is in both, so joining them gives 38 with 500
  // twice in a row.
  expected.insert(expected.end(), falling.begin(), falling.end());
  ASSERT_EQ(expected.size(), 38u);
  EXPECT_EQ(logged_tones_without_starts(), expected);
  // In foreground each tone waits for the one before: all but the last hold the caller.
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(37 * 6));
  const auto rows = logged_tones();
  // Starts exactly 6 ticks apart show that no gap or overlap creeps in between the tones.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].start, 6 * static_cast<std::int64_t>(i));
}

TEST(SoundEffects, TheStuckSweepFallsFrom1000To50) {
  VirtualRun run;
  platform::record_sound();
  play_sound_effect(3);
  EXPECT_EQ(logged_tones_without_starts(), sweep(1000, 50, -25));
  EXPECT_EQ(logged_tones().size(), 39u);
  // 950 / 25 + 1 = 39 tones, of which 38 are waited out: 228 player ticks.
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(38 * 6));
}

TEST(SoundEffects, TheJinglePlaysInTheBackgroundAndLeavesTheMusicThere) {
  VirtualRun run;
  platform::record_sound();
  play_sound_effect(2);
  EXPECT_EQ(run.host.now(), 0);
  EXPECT_EQ(music_state.mode, MusicMode::background);
  EXPECT_EQ(music_state.articulation, Articulation::staccato);
  // An entry is logged when it starts, so the background queue must play out before the log holds
  // all six rows.
  platform::wait_until_sound_played();
  EXPECT_EQ(logged_tones_without_starts(),
            (std::vector<Tone>{{1047, 225}, {0, 75}, {1047, 225}, {0, 75}, {2093, 298}, {0, 99}}));
}

TEST(SoundEffects, AfterTheJingleTheSweepsReturnAtOnce) {
  VirtualRun run;
  play_sound_effect(2);
  platform::wait_until_sound_played();
  const auto after_jingle = run.host.now();
  play_sound_effect(3);  // 39 tones: one sounds, 38 wait
  EXPECT_EQ(run.host.now(), after_jingle);
  // The 39 tones fill the queue. Without draining it here, the next effect would have to wait for
  // room and the clock would move.
  platform::wait_until_sound_played();
  const auto after_sweep = run.host.now();
  play_sound_effect(1);
  EXPECT_EQ(run.host.now(), after_sweep);
}

TEST(SoundEffects, OtherKindsPlayNothing) {
  for (const std::int16_t kind : {0, 4, -1, 32767, -32768}) {
    VirtualRun run;
    // Without recording, the log has only its header, and the check for no tones would pass
    // whatever was played.
    platform::record_sound();
    play_sound_effect(kind);
    EXPECT_EQ(run.host.now(), 0) << kind;
    EXPECT_TRUE(logged_tones().empty()) << kind;
  }
}

}  // namespace
