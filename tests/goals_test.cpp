// The goal tests and the two handlers: who scores, who kicks off, and where.
#include <gtest/gtest.h>

#include <functional>

#include "match/ball.h"
#include "match/goals.h"
#include "match/state.h"
#include "platform/sound/sound_recording.h"
#include "tests/play_fixture.h"
#include "tests/sound_log_rows.h"
#include "tests/support.h"

using namespace play_fixture;

namespace {

// Puts the ball or the blocked directions around it into the global match state, runs a goal test
// or handler, and reads back the scores, the side to move and match_next. A goal leads to a
// kick-off, or to a new match when the centre is closed. The fixture starts from scores of 3 and
// 5, a leftover move direction and an open centre, so a handler's changes stand out and a goal
// normally ends in a kick-off.
class Goals : public testing::Test {
 protected:
  Goals() {
    reset_play_state();
    side1_score = 3;
    side2_score = 5;
    move_direction = 2;
    centre_probes = fresh_point;
  }
  testing_support::VirtualRun run;
};

TEST_F(Goals, OnlyTheBackLinesBetweenTheirCornersScore) {
  struct Case {
    float dx, dy;
    float side1_goals, side2_goals;
  };
  const Case cases[] = {
      {-20, -90, 0, 1}, {0, -90, 0, 1}, {20, -90, 0, 1},  // top goal: for side 2
      {-20, 90, 1, 0},  {10, 90, 1, 0}, {20, 90, 1, 0},   // bottom goal: for side 1
      {0, -80, 0, 0},   {20, -80, 0, 0}, {0, 80, 0, 0},   // the mouths
      {-30, -90, 0, 0}, {30, 90, 0, 0},  {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    // Scores and the next step are set again for each case, so one case's goal cannot count in the
    // next.
    side1_score = side2_score = 0;
    ball_dx = c.dx;
    ball_dy = c.dy;
    match_next = MatchStep::frame;
    goal_tests();
    EXPECT_EQ(side1_score, c.side1_goals);
    EXPECT_EQ(side2_score, c.side2_goals);
    // The two expected goals add up to 0 or 1, and any goal must ask for the kick-off.
    EXPECT_EQ(match_next, c.side1_goals + c.side2_goals ? MatchStep::kick_off : MatchStep::frame);
  }
}

TEST_F(Goals, AGoalInTheTopGoalLeavesSideZeroToKickOffInSide1sColour) {
  for (const float players : {0.0f, 1.0f}) {
    for (const float phase : {1.0f, 2.0f}) {
      one_player = players;
      move_phase = phase;
      ball_dx = -20;
      ball_dy = -90;
      side_to_move = 2;
      side_colour = 53;
      goal_for_side2();
      EXPECT_EQ(ball_dx, 0);
      EXPECT_EQ(ball_dy, 0);
      EXPECT_EQ(move_direction, 0);
      // The state starts as side 2 in colour 53, so both values have to be changed by the handler.
      // The phase stays as it was even against the computer, because side 0 is not the computer's
      // side.
      EXPECT_EQ(side_to_move, 0);
      EXPECT_EQ(side_colour, 44);
      EXPECT_EQ(move_phase, phase);
      EXPECT_EQ(turn_passed, 0);
      EXPECT_EQ(stuck_goal, 0);
      EXPECT_EQ(match_next, MatchStep::kick_off);
    }
  }
  // Two player settings times two phases make four goals on top of the fixture's 5.
  EXPECT_EQ(side2_score, 9);
  EXPECT_EQ(side1_score, 3);
}

TEST_F(Goals, AGoalInTheBottomGoalGivesSide2TheKickOffAndTheComputerMovesAtOnce) {
  struct Case {
    float players, phase_before, phase_after;
  };
  // Only the last case changes the phase: against the computer, side 2 kicks off and goes straight
  // from phase 1 to phase 2. With two players the phase is kept.
  for (const auto& [players, before, after] : {Case{0, 1, 1}, Case{0, 2, 2}, Case{1, 1, 2}}) {
    one_player = players;
    move_phase = before;
    ball_dx = 20;
    ball_dy = 90;
    // Set beforehand to show that the handler clears the mark even when the goal came from a stuck
    // side.
    stuck_goal = 1;
    goal_for_side1();
    EXPECT_EQ(ball_dx, 0);
    EXPECT_EQ(ball_dy, 0);
    EXPECT_EQ(move_direction, 0);
    EXPECT_EQ(side_to_move, 2);
    EXPECT_EQ(side_colour, 53);
    EXPECT_EQ(move_phase, after);
    EXPECT_EQ(turn_passed, 0);
    EXPECT_EQ(stuck_goal, 0);
  }
  // Three goals on top of the fixture's 3; the other side keeps its 5.
  EXPECT_EQ(side1_score, 6);
  EXPECT_EQ(side2_score, 5);
}

TEST_F(Goals, AClosedCentreRestartsOnAFreshPitch) {
  // All eight directions from the centre are taken by a side's colour or white, so a kick-off
  // there would leave no move.
  NearProbes closed = {side1, side2, side1, white, side2, side1, side2, side1};
  centre_probes = closed;
  goal_for_side1();
  EXPECT_EQ(match_next, MatchStep::start_match);
  // One free direction at the centre is enough to play on.
  for (std::size_t open = 0; open < closed.size(); ++open) {
    // Starts again from the closed set, so exactly one direction is open in each pass.
    centre_probes = closed;
    centre_probes[open] = diagonal_grass;
    match_next = MatchStep::frame;
    goal_for_side2();
    EXPECT_EQ(match_next, MatchStep::kick_off) << open;
  }
}

TEST_F(Goals, AStuckSideConcedes) {
  struct Case {
    float side;
    float side1_goals, side2_goals;
  };
  // Side 0 plays for side 1 after a goal in the top goal and concedes like it.
  for (const auto& [side, side1_goals, side2_goals] : {Case{1, 0, 1}, Case{2, 1, 0}, Case{0, 0, 1}}) {
    SCOPED_TRACE(side);
    side1_score = side2_score = 0;
    side_to_move = side;
    match_next = MatchStep::frame;
    // Lines of both sides, white, the surround and 0 all count as blocked. With no grass among the
    // eight probes the side to move is stuck, and the other side gets the goal.
    set_near_probes({side1, side2, white, surround, side1, side1, side2, 0});
    check_stuck();
    EXPECT_EQ(side1_score, side1_goals);
    EXPECT_EQ(side2_score, side2_goals);
    EXPECT_EQ(stuck_goal, 0);
    EXPECT_EQ(match_next, MatchStep::kick_off);
  }
}

TEST_F(Goals, ASideWithOneFreeDirectionIsNotStuck) {
  for (std::size_t open = 0; open < 8; ++open) {
    NearProbes probes = {side1, side1, side1, side1, side1, side1, side1, side1};
    probes[open] = axis_grass;
    set_near_probes(probes);
    check_stuck();
    // The loop never sets match_next back, so a goal wrongly given in one pass would fail the
    // later ones too.
    EXPECT_EQ(match_next, MatchStep::frame);
    // The fixture's 3 and 5 make 8, so a goal for either side would show in the sum.
    EXPECT_EQ(side1_score + side2_score, 8);
  }
}

TEST(GoalSound, PlaysForABallInAGoalButNotAfterTheStuckSound) {
  struct Case {
    const char* what;
    float side, dy;
    std::function<void()> goal;
    std::size_t tones;
    int first_frequency;
  };
  // Used for the cases with dy 0, where the ball is in no goal and the goal has to come from being
  // stuck.
  const NearProbes closed_in = {side1, side2, white, surround, side1, side1, side2, 0};
  const Case cases[] = {
      {"the ball in the top goal", 1, -90, goal_tests, 38, 50},
      {"the ball in the bottom goal", 2, 90, goal_tests, 38, 50},
      {"side 1 stuck", 1, 0, check_stuck, 39, 1000},
      {"side 2 stuck", 2, 0, check_stuck, 39, 1000},
      {"side 0 stuck", 0, 0, check_stuck, 39, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new run and a new recording for each case keep the tones of earlier goals out of the
    // count, which is why this test does not use the fixture.
    testing_support::VirtualRun run;
    platform::record_sound();
    reset_play_state();
    centre_probes = fresh_point;
    set_near_probes(c.dy ? fresh_point : closed_in);
    side_to_move = c.side;
    ball_dy = c.dy;
    c.goal();
    EXPECT_EQ(match_next, MatchStep::kick_off);
    const auto tones = testing_support::logged_tones_without_starts();
    // Has to stop the test on a mismatch, as front() on an empty list is undefined. A stuck side
    // has 39 tones beginning at 1000, a ball in the goal 38 beginning at 50.
    ASSERT_EQ(tones.size(), c.tones);
    EXPECT_EQ(tones.front().frequency, c.first_frequency);
  }
}

}  // namespace
