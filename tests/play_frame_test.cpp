// Play through whole frames: the keys, the computer's turn, goals and the
// restart that follows, in the order the frame runs them.
#include <gtest/gtest.h>

#include <string>

#include "match/ball.h"
#include "match/frame.h"
#include "match/goals.h"
#include "match/pitch.h"
#include "match/setup.h"
#include "match/state.h"
#include "platform/random_state.h"
#include "tests/play_fixture.h"
#include "tests/support.h"

using namespace play_fixture;

namespace {

const std::string esc = "\x1b";
const std::string left_key = scan_code(75), up_key = scan_code(72), right_key = scan_code(77),
                  down_key = scan_code(80), home_key = scan_code(71), pgdn_key = scan_code(81);

class PlayFrames : public testing::Test {
 protected:
  PlayFrames() {
    reset_play_state();
    match_minutes = match_seconds = 0;
    start_match();
    kick_off();
  }

  // The side to move, as the kick-off draw or a pass of the turn leaves it.
  static void kick_off_side(float side) {
    side_to_move = side;
    side_colour = side == 2 ? 53 : 44;
  }

  // Frames, stopping early when one leaves the frame loop.
  static void frames(int count) {
    for (int i = 0; i < count && match_next == MatchStep::frame; ++i) match_frame();
  }

  testing_support::VirtualRun run;
};

TEST_F(PlayFrames, AKeyArmsTheMoveAndTheNextFrameMakesIt) {
  kick_off_side(1);
  run.host.press(left_key);
  frames(1);
  EXPECT_EQ(move_phase, 2);
  EXPECT_EQ(ball_dx, 0);
  const auto ticks = run.host.ticks();
  frames(1);
  EXPECT_EQ(run.host.ticks() - ticks, 11);  // one tick for the frame, one per step
  EXPECT_EQ(ball_dx, -10);
  EXPECT_EQ(read_pixel(100, 100), 44);
  EXPECT_EQ(read_pixel(91, 100), 44);
  EXPECT_EQ(side_to_move, 2);
  EXPECT_EQ(move_phase, 1);
  frames(1);
  EXPECT_EQ(read_pixel(90, 100), 40);  // the ball, drawn by the next frame
  EXPECT_EQ(read_pixel(100, 100), 40);  // and the centre spot over the line
}

TEST_F(PlayFrames, ASecondKeyTypedBeforeTheMoveIsTestedAsTheNextMove) {
  kick_off_side(1);
  run.host.press(up_key);
  run.host.press(left_key);
  frames(1);
  EXPECT_EQ(move_direction, 2);
  frames(1);  // the up move, then Left for side 2 from (100, 90)
  EXPECT_EQ(ball_dy, -10);
  EXPECT_EQ(ball_dx, 0);
  EXPECT_EQ(side_to_move, 2);
  EXPECT_EQ(move_direction, 1);
  EXPECT_EQ(move_phase, 2);
  frames(1);
  EXPECT_EQ(ball_dx, -10);
  EXPECT_EQ(read_pixel(95, 90), 53);
}

TEST_F(PlayFrames, OnATouchlineTheSurroundAndTheWhiteLineRefuseTheKeys) {
  kick_off_side(1);
  ball_at(10, 100);
  for (const auto& key : {left_key, up_key, down_key, home_key, scan_code(79)}) {
    run.host.press(key);
    frames(1);
    EXPECT_EQ(move_phase, 1) << static_cast<int>(key[1]);
  }
  run.host.press(pgdn_key);  // into the field
  frames(2);
  EXPECT_EQ(ball_dx, -80);
  EXPECT_EQ(ball_dy, 10);
}

TEST_F(PlayFrames, KeysTypedDuringAMoveWaitAndAreReadOnePerFrame) {
  kick_off_side(1);
  run.host.press(right_key);
  frames(1);
  run.host.on_tick = [&](std::int64_t) {
    if (move_step == 5) {
      run.host.press(down_key);
      run.host.press("x");
      run.host.press(up_key);
      run.host.on_tick = nullptr;
    }
  };
  frames(1);  // the move; then Down is read for side 2
  EXPECT_EQ(move_direction, 4);
  EXPECT_EQ(move_phase, 2);
  frames(1);  // the down move; then "x" is dropped
  EXPECT_EQ(match_key, "x");
  EXPECT_EQ(ball_dy, 10);
  EXPECT_EQ(move_phase, 1);
  frames(1);  // Up would retrace side 2's own line: refused
  EXPECT_EQ(match_key, up_key);
  EXPECT_EQ(move_phase, 1);
}

TEST_F(PlayFrames, TheComputerMovesFirstFromAFreshCentre) {
  one_player = 1;
  kick_off_side(2);
  frames(1);  // the hand-over
  EXPECT_EQ(move_phase, 2);
  EXPECT_EQ(ball_dy, 0);
  frames(1);
  EXPECT_EQ(ball_dy, -10);
  EXPECT_TRUE(ball_dx == -10 || ball_dx == 0 || ball_dx == 10) << ball_dx;
  EXPECT_EQ(read_pixel(100 + ball_dx / 2, 95), 53);
  EXPECT_EQ(side_to_move, 1);
  EXPECT_EQ(move_phase, 1);
}

TEST_F(PlayFrames, TheComputerMovesOnlyForSide2InAOnePlayerMatch) {
  struct Case {
    float players, side;
  };
  for (const auto& [players, side] : {Case{0, 2}, Case{1, 1}, Case{1, 0}}) {
    one_player = players;
    kick_off_side(side);
    move_phase = 1;
    frames(20);
    EXPECT_EQ(ball_dx, 0);
    EXPECT_EQ(ball_dy, 0);
    EXPECT_EQ(move_phase, 1);
  }
}

TEST_F(PlayFrames, TheComputerKeepsMovingUntilTheTurnPassesBackAndKeysAreLostMeanwhile) {
  one_player = 1;
  kick_off_side(1);
  // A line of side 1 along y = 90 from x = 80 to 120: every forward move of
  // the computer from the centre ends on a touched point.
  for (int x = 80; x < 120; x += 10) line(x, 90, 3, side1);
  side_to_move = 2;
  side_colour = 53;
  move_phase = 2;
  ball_at(100, 100);
  run.host.press(home_key);
  frames(1);
  EXPECT_EQ(ball_dy, -10);
  EXPECT_EQ(side_to_move, 2);
  EXPECT_EQ(move_phase, 2);
  EXPECT_EQ(match_key, home_key);  // read in the computer's frame and refused
  EXPECT_FALSE(run.host.take_key());
  int moves = 1;
  while (side_to_move == 2 && moves < 50) {
    frames(1);
    ++moves;
  }
  EXPECT_EQ(side_to_move, 1);
  EXPECT_EQ(move_phase, 1);
  EXPECT_GT(moves, 1);
}

TEST_F(PlayFrames, TheCornerRuleTurnsTheComputerBackAtBothTouchlineColumns) {
  struct Case {
    int x;
    float blocked_side, open_side;  // direction codes
  };
  for (const auto& [x, blocked_side, open_side] : {Case{20, 3, 1}, Case{180, 1, 3}}) {
    SCOPED_TRACE(x);
    clear_screen();
    draw_pitch();
    // Side 1's lines close the three forward directions and the inner side
    // at (x, 100); the way to the touchline and down stay open.
    for (const float direction : {5.0f, 2.0f, 6.0f, blocked_side}) line(x, 100, direction, side1);
    one_player = 1;
    ball_at(x, 100);
    kick_off_side(2);
    move_phase = 2;
    platform::random_state = 0x31337;
    for (int attempt = 0; attempt < 8 && ball_dy == 0; ++attempt) frames(1);
    EXPECT_EQ(computer_plan, 3);
    EXPECT_EQ(ball_dy, 10);
    EXPECT_NE(move_direction, open_side);
  }
}

TEST_F(PlayFrames, EscLeavesFromEveryPhase) {
  const auto leaves = [&] {
    run.host.press(esc);
    frames(1);
    return match_next == MatchStep::menu;
  };
  kick_off_side(1);
  EXPECT_TRUE(leaves()) << "waiting for a key";

  match_next = MatchStep::frame;
  one_player = 1;
  kick_off_side(2);
  move_phase = 2;
  EXPECT_TRUE(leaves()) << "the computer's turn";
  EXPECT_FALSE(ball_dx == 0 && ball_dy == 0);  // its move was made first

  match_next = MatchStep::frame;
  one_player = 0;
  kick_off_side(1);
  ball_at(150, 150);
  run.host.press(down_key);
  frames(1);
  run.host.on_tick = [&](std::int64_t) {
    if (move_step == 3) run.host.press(esc);
  };
  frames(1);
  run.host.on_tick = nullptr;
  EXPECT_EQ(match_next, MatchStep::menu) << "pressed while the move is drawn";

  match_next = MatchStep::frame;
  kick_off_side(0);
  EXPECT_TRUE(leaves()) << "side 0";
}

TEST_F(PlayFrames, AnOwnGoalInTheTopGoalLeavesSideZeroToKickOffInColour44) {
  kick_off_side(1);
  ball_at(100, 20);  // the mouth is no goal
  frames(1);
  EXPECT_EQ(match_next, MatchStep::frame);
  run.host.press(up_key);
  frames(2);
  EXPECT_EQ(side2_score, 1);
  EXPECT_EQ(match_next, MatchStep::kick_off);
  EXPECT_EQ(side_to_move, 0);
  kick_off();
  run.host.press(right_key);
  frames(2);
  EXPECT_EQ(read_pixel(105, 100), 44);
  EXPECT_EQ(side_to_move, 1);  // the fresh point passed the turn: 0 became 1
}

TEST_F(PlayFrames, AfterTheComputerScoresInTheTopGoalTheCentreGetsAnEmptyMove) {
  one_player = 1;
  kick_off_side(2);
  ball_at(100, 20);  // every forward move from the mouth ends on the back line
  move_phase = 2;
  frames(1);
  EXPECT_EQ(side2_score, 1);
  EXPECT_EQ(match_next, MatchStep::kick_off);
  EXPECT_EQ(move_phase, 2);
  kick_off();
  const auto ticks = run.host.ticks();
  frames(1);
  EXPECT_EQ(run.host.ticks() - ticks, 11);
  EXPECT_EQ(ball_dx, 0);
  EXPECT_EQ(ball_dy, 0);
  EXPECT_EQ(read_pixel(100, 100), 44);
  EXPECT_EQ(side_to_move, 1);  // the untouched centre passes the turn
  EXPECT_EQ(move_phase, 1);
}

TEST_F(PlayFrames, AGoalInTheBottomGoalLetsTheComputerKickOffAtOnce) {
  one_player = 1;
  kick_off_side(1);
  ball_at(110, 180);
  run.host.press(pgdn_key);  // into the bottom goal's corner
  frames(2);
  EXPECT_EQ(side1_score, 1);
  ASSERT_EQ(match_next, MatchStep::kick_off);
  kick_off();
  frames(1);
  EXPECT_EQ(ball_dy, -10);  // side 2's kick-off, with no key
  EXPECT_EQ(read_pixel(100 + ball_dx / 2, 95), 53);
}

TEST_F(PlayFrames, AClosedCentreRestartsOnAFreshPitchKeepingScoresAndClock) {
  kick_off_side(1);
  for (const float direction : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}) line(100, 100, direction, side1);
  match_minutes = 12;
  side1_score = 4;
  // Side 1 closed in at the corner (10, 20) concedes.
  line(20, 30, 5, side2);
  take_centre_probes();  // as the frame before the stuck one reads them
  kick_off_side(1);
  frames(1);
  EXPECT_EQ(side2_score, 1);
  ASSERT_EQ(match_next, MatchStep::start_match);
  start_match();
  EXPECT_EQ(read_pixel(95, 100), 191);  // no lines
  EXPECT_EQ(side1_score, 4);
  EXPECT_EQ(side2_score, 1);
  EXPECT_EQ(match_minutes, 12);
}

TEST_F(PlayFrames, OnAnOpenCentreTheLinesStay) {
  kick_off_side(1);
  line(100, 100, 1, side1);
  line(20, 30, 5, side2);  // side 1 closed in at the corner (10, 20)
  take_centre_probes();
  kick_off_side(1);
  frames(1);
  ASSERT_EQ(match_next, MatchStep::kick_off);
  EXPECT_EQ(read_pixel(95, 100), 44);
  EXPECT_EQ(read_pixel(15, 25), 53);
}

TEST_F(PlayFrames, AGoalWipesTheLitScoresAndTheClockFromThePanel) {
  const auto count = [](int x1, int y1, int x2, int y2, auto&& counted) {
    int found = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) found += counted(read_pixel(x, y));
    return found;
  };
  const auto lit_studs = [&] { return count(214, 64, 285, 138, [](int c) { return c == 40; }); };
  const auto clock_pixels = [&] { return count(213, 95, 285, 106, [](int c) { return c != 0; }); };
  kick_off_side(1);
  frames(1);
  ASSERT_GT(lit_studs(), 0);
  ASSERT_GT(clock_pixels(), 0);
  ball_at(100, 190);
  goal_tests();
  EXPECT_EQ(lit_studs(), 0);
  EXPECT_EQ(clock_pixels(), 0);
  EXPECT_EQ(read_pixel(214, 64), 103);  // an unlit stud again
}

}  // namespace
