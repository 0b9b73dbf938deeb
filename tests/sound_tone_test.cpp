// sound_tone: lengths, foreground and background waiting, a full queue, the
// tone of duration 0 and the argument checks.
#include <gtest/gtest.h>

#include <limits>

#include "platform/pacing.h"
#include "platform/services.h"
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

// For 0.2 the product 4.4 rounds to L = 4, and half as much again makes 6. For 0.3, 6.6 rounds to
// 7, whose 10.5 is logged as 10.
TEST(SoundTone, LengthIsToIntOfTwentyTwoTimesTheDurationAndHalfAsMuchAgain) {
  const std::pair<float, std::int32_t> cases[] = {
      {0.2f, 6},      // L = 4
      {1.0f, 33},     // L = 22
      {0.25f, 9},     // L = 5.5, rounded to the even 6
      {0.3f, 10},     // L = 7
      {2000.0f, 65535},  // L at most 65535, the length too
  };
  for (const auto& [duration, length] : cases) {
    // A new run for each case keeps the log to one row and leaves no earlier tone to wait for.
    VirtualRun run;
    platform::record_sound();
    sound_tone(440, duration);
    EXPECT_EQ(logged_tones_without_starts(), (std::vector<Tone>{{440, length}})) << duration;
  }
}

// 22 times 0.02 is 0.44, which rounds to a length of 0, so there is nothing to queue.
TEST(SoundTone, ADurationTooShortForOneUnitQueuesNothing) {
  VirtualRun run;
  platform::record_sound();
  sound_tone(440, 0.02f);
  platform::wait_until_sound_played();
  EXPECT_TRUE(logged_tones().empty());
}

TEST(SoundTone, FrequencyZeroIsSilenceAndTheRangeEndsAreAccepted) {
  VirtualRun run;
  platform::record_sound();
  // In the background the three calls return at once, and the wait below lets each entry start and
  // so be logged.
  music_state.mode = MusicMode::background;
  sound_tone(0, 0.2f);
  sound_tone(37, 0.2f);
  // 65535.4 lies just below 65535.5, the shortest of the too long durations that the argument test
  // expects to be refused.
  sound_tone(32767, 65535.4f);
  platform::wait_until_sound_played();
  EXPECT_EQ(logged_tones_without_starts(), (std::vector<Tone>{{0, 6}, {37, 6}, {32767, 65535}}));
}

TEST(SoundTone, InForegroundASecondToneWaitsForTheFirst) {
  VirtualRun run;
  platform::record_sound();
  sound_tone(50, 0.2f);
  EXPECT_EQ(run.host.now(), 0);
  // The first call found nothing sounding and returned at count 0. This one returns once those 6
  // ticks are over, and its own tone starts at that moment.
  sound_tone(75, 0.2f);
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(6));
  const auto rows = logged_tones();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].start, 6);
}

TEST(SoundTone, InBackgroundOnlyAFullQueueWaits) {
  VirtualRun run;
  music_state.mode = MusicMode::background;
  for (int i = 0; i < 39; ++i) sound_tone(100, 0.2f);  // one sounds, 38 wait
  EXPECT_EQ(run.host.now(), 0);
  // The 40th tone finds all 38 places taken and waits until the first tone ends at tick 6, when
  // the next one starts and frees a place. The one after it waits another 6.
  sound_tone(100, 0.2f);
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(6));
  sound_tone(100, 0.2f);
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(12));
}

TEST(SoundTone, DurationZeroCutsTheToneAndEmptiesTheQueue) {
  VirtualRun run;
  platform::record_sound();
  music_state.mode = MusicMode::background;
  for (int i = 0; i < 5; ++i) sound_tone(1000 + i, 1.0f);
  // At tick 10 the first tone of 33 ticks is still sounding and four wait, so the cut has both a
  // tone to end and a queue to empty.
  platform::wait_until(player_ticks_in_counts(10), false);
  sound_tone(440, 0.0f);
  // A foreground tone waits for whatever is still playing, so an unmoved clock proves that the cut
  // left nothing.
  music_state.mode = MusicMode::foreground;
  sound_tone(500, 0.2f);  // nothing left to wait for
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(10));
  platform::wait_until_sound_played();
  const auto rows = logged_tones();
  // The four waiting tones never started, so they have no rows.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].start, 0);
  EXPECT_EQ(rows[0].tone, (Tone{1000, 33}));  // logged as queued; it sounded for 10 ticks
  EXPECT_EQ(rows[1].start, 10);
  EXPECT_EQ(rows[1].tone, (Tone{500, 6}));
}

TEST(SoundTone, DurationZeroDoesNotWaitInForeground) {
  VirtualRun run;
  sound_tone(440, 1.0f);
  // The tone of 33 ticks is still sounding here, and an ordinary foreground tone would wait for
  // its end.
  sound_tone(440, 0.0f);
  EXPECT_EQ(run.host.now(), 0);
}

TEST(SoundTone, BadArgumentsStopWithIllegalFunctionCall) {
  // Frequencies 1 to 36 and negative ones are refused, and so is a duration barely below zero,
  // although it would round to no length at all.
  const std::pair<int, float> cases[] = {
      {1, 0.2f}, {36, 0.2f}, {-1, 0.2f}, {-32768, 0.2f},
      {50, -0.1f}, {50, -1e-6f}, {50, 65535.5f}, {50, 1e9f},
      {50, std::numeric_limits<float>::quiet_NaN()}, {50, std::numeric_limits<float>::infinity()},
  };
  for (const auto& [frequency, duration] : cases) {
    VirtualRun run;
    try {
      sound_tone(frequency, duration);
      // ADD_FAILURE notes the case and lets the loop go on, where FAIL would leave the test.
      ADD_FAILURE() << frequency << " Hz for " << duration << ": no stop";
    } catch (const platform::ProgramEnd& end) {
      EXPECT_EQ(end.status, 1);
      EXPECT_EQ(end.message, "Illegal function call") << frequency << " Hz for " << duration;
    }
  }
}

TEST(SoundServices, CountThemselvesAsServiceCalls) {
  VirtualRun run;
  music_state.mode = MusicMode::background;
  // The unary plus turns each lambda into a plain function pointer. The list needs one common
  // type, and two lambdas have different ones.
  for (const auto& call : {+[] { sound_tone(440, 1.0f); }, +[] { play_music("p64"); }}) {
    const auto before = platform::service_calls;
    call();
    EXPECT_EQ(platform::service_calls, before + 1);
  }
}

}  // namespace
