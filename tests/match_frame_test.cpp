// The frame loop: clock first, the badge of the side to move, the computer's
// hand-over, and full time with its wait for Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/running_screen.h"
#include "match/clock.h"
#include "match/frame.h"
#include "match/state.h"
#include "platform/random_state.h"
#include "platform/services.h"
#include "platform/sound/sound_queue.h"
#include "platform/sound/sound_recording.h"
#include "tests/match_support.h"
#include "tests/sound_log_rows.h"
#include "tests/support.h"

using match_support::area;
using match_support::at_full_time;
using match_support::press_enter_at_full_time;
using testing_support::VirtualRun;

namespace {

std::vector<int> badge_window() { return area(290, 89, 316, 111); }

TEST(MatchFrame, ShowsTheClockBeforeUpdatingItAndWaitsOneTick) {
  VirtualRun run("12:00:03.00");
  last_wall_seconds = 0;  // the last reading of an earlier match
  match_support::kicked_off_match();
  match_frame();
  EXPECT_EQ(match_seconds, 8);
  EXPECT_EQ(run.host.ticks(), 1);
  const auto shown = match_support::display_strip();
  match_seconds = 0;
  show_clock();
  EXPECT_EQ(match_support::display_strip(), shown) << "the first frame shows 0:00";
  EXPECT_EQ(match_next, MatchStep::frame);
}

TEST(MatchFrame, BadgeWindowShowsTheSideToMove) {
  VirtualRun run;
  match_support::kicked_off_match();
  put_block(290, 89, side1_badge_image);
  const auto side1 = badge_window();
  put_block(290, 89, side2_badge_image);
  const auto side2 = badge_window();

  side_to_move = 1;
  side_colour = 53;
  match_frame();
  EXPECT_EQ(badge_window(), side1);
  EXPECT_EQ(side_colour, 44);

  side_to_move = 2;
  match_frame();
  EXPECT_EQ(badge_window(), side2);
  EXPECT_EQ(side_colour, 53);

  // After a goal in the top goal nobody is to move: badge and colour stay.
  side_to_move = 0;
  side_colour = 44;
  match_frame();
  EXPECT_EQ(badge_window(), side2);
  EXPECT_EQ(side_colour, 44);
}

TEST(MatchFrame, HandsTheMoveToTheComputerOnlyInAOnePlayerMatch) {
  struct Case {
    float one_player, side_to_move, turn_passed, move_phase_after;
  };
  const Case cases[] = {{1, 2, 1, 2}, {0, 2, 1, 1}, {1, 1, 1, 1}, {1, 2, 0, 1}};
  for (const auto& c : cases) {
    VirtualRun run;
    match_support::kicked_off_match();
    one_player = c.one_player;
    side_to_move = c.side_to_move;
    turn_passed = c.turn_passed;
    move_phase = 1;
    match_frame();
    EXPECT_EQ(move_phase, c.move_phase_after) << c.one_player << " " << c.side_to_move << " " << c.turn_passed;
  }
}

TEST(MatchFrame, FullTimeIsTheFirstFrameAtOrPast90Minutes8) {
  struct Case {
    float minutes, seconds;
    bool second_changes;  // during the frame's own tick
    bool full_time;
  };
  const Case cases[] = {
      {90, 0, true, true},    // reaches 90:08 in its own update
      {90, 8, false, true},   // reached 90:08 inside the last move, and holds
      {90, 8, true, true},    // reached 90:08 inside the last move, now 90:16
      {89, 56, true, false},  // 90:00
      {90, 0, false, false},
  };
  for (const auto& c : cases) {
    VirtualRun run("12:00:00.00");
    match_support::kicked_off_match();
    side_to_move = 1;  // side 2's badge is still on show from the set-up
    const auto badge_before = badge_window();
    match_minutes = c.minutes;
    match_seconds = c.seconds;
    last_wall_seconds = c.second_changes ? 59 : 0;
    press_enter_at_full_time(run);
    match_frame();
    const std::string label = std::to_string(c.minutes) + ":" + std::to_string(c.seconds);
    EXPECT_EQ(at_full_time(), c.full_time) << label;
    EXPECT_EQ(match_next, c.full_time ? MatchStep::menu : MatchStep::frame) << label;
    // Full time runs nothing else of the frame: the badge is not put.
    EXPECT_EQ(badge_window() == badge_before, c.full_time) << label;
  }
}

TEST(MatchFrame, AtFullTimeTheJinglePlaysAndOnlyEnterLeaves) {
  VirtualRun run("12:00:00.00");
  match_support::kicked_off_match();
  platform::record_sound();
  match_minutes = 90;
  match_seconds = 8;
  last_wall_seconds = 0;
  std::int64_t full_time_tick = -1;
  run.host.on_tick = [&](std::int64_t tick) {
    if (!at_full_time()) return;
    if (full_time_tick < 0) {
      full_time_tick = tick;
      for (const char* key : {"\x1b", "\0H", "\0K", " "}) run.host.press(std::string(key, key[0] ? 1 : 2));
    }
    if (tick == full_time_tick + 20) run.host.press("\r");
  };
  match_frame();
  EXPECT_EQ(run.host.ticks(), full_time_tick + 20);
  EXPECT_EQ(poll_key(), "") << "the other keys were read and dropped";
  EXPECT_EQ(match_next, MatchStep::menu);
  EXPECT_EQ(read_pixel(47, 87), 202) << "the full-time box stays until the menu clears it";
  platform::wait_until_sound_played();
  EXPECT_EQ(testing_support::logged_tones_without_starts(),
            (std::vector<testing_support::Tone>{{1047, 225}, {0, 75}, {1047, 225}, {0, 75}, {2093, 298}, {0, 99}}));
}

TEST(PlayMatch, AnIdleMatchEndsAt90Minutes8AndReturnsOnEnter) {
  VirtualRun run("12:00:00.00");
  last_wall_seconds = 0;
  match_support::chose_two_players();
  press_enter_at_full_time(run);
  play_match();
  EXPECT_EQ(match_minutes, 90);
  EXPECT_EQ(match_seconds, 8);
  EXPECT_EQ(last_wall_seconds, 1) << "721 wall-clock seconds: 12:12:01";
  EXPECT_EQ(time_of_day_text(), "12:12:01");
  EXPECT_EQ(match_next, MatchStep::menu);
}

TEST(PlayMatch, AGoalKicksOffOnThePitchAsItStandsAndEscLeaves) {
  VirtualRun run("12:00:00.00");
  last_wall_seconds = 0;
  match_support::chose_two_players();
  // Nine moves straight down the middle, whoever is to move, reach the
  // bottom goal's back line; a move takes eleven ticks.
  constexpr int moves = 9, ticks_per_key = 20;
  run.host.on_tick = [&run](std::int64_t tick) {
    if (tick % ticks_per_key == 0 && tick / ticks_per_key <= moves) run.host.press(std::string{'\0', 80});
    if (tick == (moves + 2) * ticks_per_key) run.host.press("\x1b");
  };
  play_match();
  EXPECT_EQ(run.host.ticks(), (moves + 2) * ticks_per_key);
  EXPECT_EQ(match_next, MatchStep::menu);
  EXPECT_EQ(std::string(running_screen), "match");
  EXPECT_EQ(side1_score, 1);
  EXPECT_EQ(side2_score, 0);
  EXPECT_EQ(ball_dx, 0);
  EXPECT_EQ(ball_dy, 0);
  // The lines stayed, from below the centre spot down to the back line.
  for (int y = 102; y <= 189; ++y) {
    const int colour = read_pixel(100, y);
    EXPECT_TRUE(colour == 44 || colour == 53) << y;
  }
  // The kick-off after the goal lit the new score: a one in stud columns 1..8.
  int lit = 0;
  for (int y = 67; y <= 88; y += 3)
    for (int x = 217; x <= 262; x += 3) {
      const bool stud_lit = read_pixel(x, y) == 12;
      EXPECT_TRUE(!stud_lit || x <= 238) << x << "," << y;
      lit += stud_lit;
    }
  EXPECT_GT(lit, 5);
  // The clock ran on through the moves: one step of eight per second.
  const float steps = last_wall_seconds;
  EXPECT_EQ(match_minutes * 8 + match_seconds / 8, steps);
}

TEST(PlayMatch, TheComputerTakesTheFirstMoveWhenItIsDrawnToKickOff) {
  VirtualRun run;
  match_support::chose_two_players();
  one_player = 1;
  platform::random_state = 208051;  // draws side 2
  run.host.on_tick = [&run](std::int64_t tick) {
    if (tick == 30) run.host.press("\x1b");
  };
  play_match();
  EXPECT_EQ(match_next, MatchStep::menu);
  // Its first line leaves the centre in side 2's colour, no key pressed, and
  // ends on a fresh point: the person is to move.
  EXPECT_EQ(side_to_move, 1);
  EXPECT_NE(ball_dx * ball_dx + ball_dy * ball_dy, 0);
  int side2_pixels = 0;
  for (int y = 90; y <= 110; ++y)
    for (int x = 90; x <= 110; ++x) side2_pixels += read_pixel(x, y) == 53;
  EXPECT_GE(side2_pixels, 9);
}

}  // namespace
