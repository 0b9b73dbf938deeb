// The music language: what each text queues, its lasting settings and its errors.
#include <gtest/gtest.h>

#include "platform/services.h"
#include "platform/sound/music_state.h"
#include "platform/sound/sound_queue.h"
#include "tests/sound_log_rows.h"
#include "tests/support.h"

using testing_support::player_ticks_in_counts;
using testing_support::logged_tones_without_starts;
using testing_support::Tone;
using testing_support::VirtualRun;

namespace {

// queued lists each expected entry as frequency and length in player ticks; frequency 0 is a pause
// or the gap after a note.
struct MusicCase {
  const char* text;
  std::vector<Tone> queued;
};

// GoogleTest finds this by the argument's type and names a failing case by its text instead of its
// raw bytes.
void PrintTo(const MusicCase& music, std::ostream* out) { *out << '"' << music.text << '"'; }

// Each text from the start settings: tempo 120, quarter notes, octave 4,
// normal articulation, foreground.
const MusicCase music_cases[] = {
    // pauses: u = 96000 / (tempo * length) units of 1.5 ticks
    {"p5", {{0, 240}}},
    {"p64", {{0, 18}}},
    {"p32", {{0, 37}}},
    {"p4.", {{0, 450}}},
    {"p0", {}},
    {"p0..", {}},
    {"n0", {{0, 300}}},
    // a normal note: 7/8 tone, 1/8 gap
    {"c", {{1047, 262}, {0, 37}}},
    {"c4", {{1047, 262}, {0, 37}}},
    {"c0", {{1047, 262}, {0, 37}}},
    {"C 4", {{1047, 262}, {0, 37}}},
    {"\tc\t ", {{1047, 262}, {0, 37}}},
    {"l8 c", {{1047, 130}, {0, 18}}},
    {"l8 c4", {{1047, 262}, {0, 37}}},
    // dots add half of what the step before added
    {"c4.", {{1047, 393}, {0, 55}}},
    {"c4..", {{1047, 459}, {0, 64}}},
    {"c4....", {{1047, 507}, {0, 72}}},
    // articulation
    {"ms c", {{1047, 225}, {0, 75}}},
    {"ml c", {{1047, 300}}},
    {"ms mn c", {{1047, 262}, {0, 37}}},
    {"t32 l1 ml c", {{1047, 4500}}},
    {"t255 l64 c", {{1047, 6}}},  // the gap rounds to nothing
    {"t255 l64 ms c", {{1047, 4}, {0, 1}}},
    // pitches: octave 6 halved step by step, halves rounding up
    {"c# c+ d-", {{1109, 262}, {0, 37}, {1109, 262}, {0, 37}, {1109, 262}, {0, 37}}},
    {"ml g# b", {{1662, 300}, {1976, 300}}},
    {"ml o0 c c#", {{66, 300}, {70, 300}}},
    {"ml o6 b", {{7902, 300}}},
    {"ml o5 c", {{2093, 300}}},
    {"ml > c < < c", {{2093, 300}, {524, 300}}},
    {"ml o6 > c o0 < c", {{4186, 300}, {66, 300}}},
    {"ml n1 n49 n84", {{66, 300}, {1047, 300}, {7902, 300}}},
    // the full-time jingle
    {"t120msmbo4l64c4c4o5c3", {{1047, 225}, {0, 75}, {1047, 225}, {0, 75}, {2093, 298}, {0, 99}}},
    {"T120MSMBO4L64C4C4O5C3", {{1047, 225}, {0, 75}, {1047, 225}, {0, 75}, {2093, 298}, {0, 99}}},
};

class MusicText : public ::testing::TestWithParam<MusicCase> {};

// Worked through for "c": 96000 / (120 * 4) = 200 units, or 300 ticks. Seven eighths is 262.5 and
// one eighth 37.5, and both lose their fraction, giving 262 and 37. With ms the split is 225 and
// 75, and with ml there is no gap.
TEST_P(MusicText, QueuesItsNotesAndPauses) {
  VirtualRun run;
  platform::record_sound();
  play_music(GetParam().text);
  // Texts with mb return while their notes are still queued, so the log is complete only after
  // this wait.
  platform::wait_until_sound_played();
  EXPECT_EQ(logged_tones_without_starts(), GetParam().queued);
}

INSTANTIATE_TEST_SUITE_P(Texts, MusicText, ::testing::ValuesIn(music_cases));

class BadMusicText : public ::testing::TestWithParam<const char*> {};

// An illegal text must end the program by throwing ProgramEnd; a play_music that simply returns
// reaches FAIL.
TEST_P(BadMusicText, StopsWithIllegalFunctionCall) {
  VirtualRun run;
  try {
    play_music(GetParam());
    FAIL() << "no stop";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "Illegal function call");
  }
}

// Many of these lie one step outside a range whose ends the good texts use: o7 beside o6, l65
// beside l64, t31 and t256 beside t32 and t255, n85 beside n84. A length of 0 is illegal for l but
// allowed for p.
INSTANTIATE_TEST_SUITE_P(Texts, BadMusicText,
                         ::testing::Values("x", "h", "1", ";", "c,", "c65", "c#-", "b#", "e#", "c-", "f-", "e+",
                                           "o", "o7", "o 7", "o99999", "l", "l0", "l65", "t", "t31", "t256", "p",
                                           "p65", "n", "n85", "n5.", "m", "mx", "c\x80"));

TEST(Music, SettingsLastFromOneCallToTheNext) {
  VirtualRun run;
  platform::record_sound();
  play_music("o5 l8 ms t60");
  play_music("c");
  // The second call names only the note, yet gets octave 5, eighths, staccato and tempo 60: 96000
  // / (60 * 8) = 200 units, 300 ticks, split into 225 and 75.
  EXPECT_EQ(logged_tones_without_starts(), (std::vector<Tone>{{2093, 225}, {0, 75}}));
}

TEST(Music, ForegroundPausesHoldTheCallerForTheirLength) {
  VirtualRun run;
  for (const auto& [text, ticks] : {std::pair{"p5", 240}, {"p64", 18}, {"p32", 37}}) {
    const auto before = run.host.now();
    play_music(text);
    // The run is shared by the three texts, so each wait is measured from its own start. The
    // host's clock counts in finer units than player ticks, hence the conversion.
    EXPECT_EQ(run.host.now() - before, player_ticks_in_counts(ticks)) << text;
  }
}

TEST(Music, TheModeAtTheEndOfTheTextDecidesForTheWholeCall) {
  VirtualRun run;
  // The pause comes before mb and still does not hold the caller, so the mode is looked at only
  // after the whole text has been queued.
  play_music("p5 mb");
  EXPECT_EQ(run.host.now(), 0);
  play_music("mb p5 mf");
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(240 + 240));  // waits for both pauses
}

TEST(Music, AfterTheJingleEverythingIsBackground) {
  VirtualRun run;
  play_music("t120msmbo4l64c4c4o5c3");
  EXPECT_EQ(run.host.now(), 0);
  // The jingle's mb lasts beyond its own call, so this pause returns at once, and so do the two
  // sound_tone calls below.
  play_music("p5");
  EXPECT_EQ(run.host.now(), 0);
  sound_tone(50, 0.2f);
  sound_tone(50, 0.2f);
  EXPECT_EQ(run.host.now(), 0);
}

TEST(Music, AFullQueueHoldsTheTextUntilThePlayerMakesRoom) {
  VirtualRun run;
  std::string pauses = "mb";
  // In background mode the end of the text waits for nothing, so all the time measured below comes
  // from the full queue.
  for (int i = 0; i < 45; ++i) pauses += " p64";
  play_music(pauses);
  // One pause plays and 38 wait; each of the last six waits for one to end.
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(6 * 18));
}

TEST(Music, EntriesFollowEachOtherWithoutGaps) {
  VirtualRun run;
  platform::record_sound();
  play_music("t120msmbo4l64c4c4o5c3");
  platform::wait_until_sound_played();
  std::vector<std::int64_t> starts;
  for (const auto& row : testing_support::logged_tones()) starts.push_back(row.start);
  // Each start is the sum of the lengths before it: 225, then 225 + 75 = 300, and so on to 898.
  // The last gap of 99 ends at 997.
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 225, 300, 525, 600, 898}));
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(997));
}

}  // namespace
