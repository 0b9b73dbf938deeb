// The ball on a drawn pitch: probes, moves, the turn rule and the centre.
#include <gtest/gtest.h>

#include "match/ball.h"
#include "match/goals.h"
#include "match/pitch.h"
#include "match/state.h"
#include "platform/screen.h"
#include "tests/play_fixture.h"
#include "tests/support.h"

using namespace play_fixture;

namespace {

// Axes are 1 to 4 and diagonals 5 to 8, each group clockwise from the left; 0 is the empty move.
constexpr float left = 1, up = 2, right = 3, down = 4, up_left = 5, up_right = 6, down_right = 7, down_left = 8;

// Each test starts on a newly drawn pitch with the play state reset.
class Ball : public testing::Test {
 protected:
  Ball() {
    clear_screen();
    draw_pitch();
    reset_play_state();
  }

  // A move by the side as the frame makes it: from the ball's point, with
  // the turn rule after it.
  static void move(float direction) {
    move_direction = direction;
    move_phase = 2;
    make_move();
    pass_turn_rule();
  }

  // Returns the probes clockwise from the left, the same order as fresh_point and centre_probes.
  static NearProbes near() {
    take_ball_probes();
    return {probe_left, probe_up_left, probe_up, probe_up_right, probe_right, probe_down_right, probe_down, probe_down_left};
  }

  // Members are constructed before the constructor's body runs, so the drawing there already has
  // the virtual run in place.
  testing_support::VirtualRun run;
};

TEST_F(Ball, AFreshPointReadsGrassAllRound) {
  EXPECT_EQ(near(), fresh_point);
  ball_at(180, 170);
  EXPECT_EQ(near(), fresh_point);
}

TEST_F(Ball, TheFarProbesFindTheSurroundOneColumnInFromATouchline) {
  for (int y = 20; y <= 180; y += 10) {
    for (int x = 10; x <= 190; x += 10) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      ball_at(x, y);
      take_ball_probes();
      // From x = 10 the left far probe is already past the screen's edge and reads -1, so x = 20
      // is the one column that matches.
      EXPECT_EQ(probe_far_left == surround, x == 20);
      EXPECT_EQ(probe_far_right == surround, x == 180);
    }
  }
  ball_at(10, 100);
  take_ball_probes();
  EXPECT_EQ(probe_far_left, -1);  // off the screen
}

TEST_F(Ball, AMoveDrawsTenPixelsInTheSidesColourOneTickEach) {
  const auto ticks = run.host.ticks();
  side_colour = 53;
  move_direction = down_left;
  make_move();
  EXPECT_EQ(run.host.ticks() - ticks, 10);
  EXPECT_EQ(ball_dx, -10);
  EXPECT_EQ(ball_dy, 10);
  // The start is drawn and the end is not: k from 0 to 9 covers (100, 100) to (91, 109).
  for (int k = 0; k < 10; ++k) EXPECT_EQ(read_pixel(100 - k, 100 + k), 53) << k;
  EXPECT_EQ(read_pixel(90, 110), 191);  // the end point waits for the ball
}

TEST_F(Ball, TheTurnPassesAtAFreshPointOnly) {
  struct Case {
    const char* what;
    int x, y;
    float side, direction;
    float sum;
    float side_after;
  };
  // A fresh point sums to 1244: four axis probes of 191 and four diagonal ones of 120. The line
  // just drawn replaces the probe behind the ball. Side 1's 44 on an axis gives 1244 - 191 + 44 =
  // 1097; side 2's 53 on a diagonal gives 1244 - 120 + 53 = 1177. On the pitch's border the sum is
  // far lower, 320 and 329 here, and the turn stays.
  const Case cases[] = {
      {"side 1 along an axis", 100, 100, 1, right, 1097, 2},
      {"side 2 along an axis", 100, 100, 2, up, 1106, 1},
      {"side 1 on a diagonal", 100, 100, 1, down_left, 1168, 2},
      {"side 2 on a diagonal", 100, 100, 2, up_right, 1177, 1},
      {"side 0 along an axis", 100, 100, 0, down, 1097, 1},
      {"onto a touchline", 20, 100, 1, left, 2 + 2 + 15 + 120 + 44 + 120 + 15 + 2, 1},
      {"onto a goal line", 60, 30, 2, up, 15 + 2 + 2 + 2 + 15 + 120 + 53 + 120, 2},
      {"into the goal mouth, grass all round", 100, 30, 1, up, 1097, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_screen();
    draw_pitch();
    ball_at(c.x, c.y);
    side_to_move = c.side;
    side_colour = c.side == 2 ? side2 : side1;
    move(c.direction);
    EXPECT_EQ(probe_sum, c.sum);
    EXPECT_EQ(side_to_move, c.side_after);
    EXPECT_EQ(turn_passed, c.side_after != c.side);
    EXPECT_EQ(move_phase, 1);
  }
}

TEST_F(Ball, AMoveIntoATouchedPointKeepsTheTurn) {
  for (const float earlier : {side1, side2}) {
    for (const float mover : {side1, side2}) {
      clear_screen();
      draw_pitch();
      line(130, 90, down_left, earlier);  // ends at (120, 100)
      ball_at(110, 100);
      side_to_move = mover == side1 ? 1 : 2;
      side_colour = mover;
      move(right);
      EXPECT_EQ(ball_dx, 20);
      // One touched axis and one touched diagonal leave 1244 - 191 - 120 = 933. Even two lines of
      // 53 bring that only to 1039.
      EXPECT_LE(probe_sum, 1096);
      EXPECT_EQ(turn_passed, 0);
      EXPECT_EQ(side_to_move, mover == side1 ? 1 : 2);
    }
  }
}

TEST_F(Ball, WhereTwoDiagonalsMeetOnlySide2sPairPassesTheTurn) {
  struct Case {
    float first_colour, second_colour;
    float sum;
    bool passes;
  };
  // Two drawn diagonals leave 1244 - 2 * 120 = 1004 plus their colours: 44 + 53 makes 1101, 44 +
  // 44 makes 1092 and 53 + 53 makes 1110. The mixed pair keeps the turn although 1101 lies above
  // the 1097 that passes it after an axis move, so the rule is not a plain lower limit.
  const Case cases[] = {
      {side2, side1, 1101, false},
      {side1, side2, 1101, false},
      {side1, side1, 1092, false},
      {side2, side2, 1110, true},
  };
  for (const auto& c : cases) {
    clear_screen();
    draw_pitch();
    line(120, 120, up_left, c.first_colour);  // reaches (110, 110) from down-right
    ball_at(100, 100);
    side_to_move = c.second_colour == side1 ? 1 : 2;
    side_colour = c.second_colour;
    move(down_right);
    EXPECT_EQ(probe_sum, c.sum);
    EXPECT_EQ(turn_passed, c.passes ? 1 : 0) << c.sum;
  }
}

TEST_F(Ball, TheTwoDiagonalsOfACellMayCross) {
  line(100, 100, down_right, side1);
  ball_at(110, 100);
  take_ball_probes();
  // The two diagonals share only (105, 105), so the probe beside the ball does not meet the first
  // line.
  EXPECT_TRUE(is_free(probe_down_left));
  side_colour = side2;
  move(down_left);
  EXPECT_EQ(ball_dx, 0);
  EXPECT_EQ(ball_dy, 10);
  EXPECT_EQ(read_pixel(105, 105), side2);  // the shared middle pixel
  EXPECT_EQ(read_pixel(104, 104), side1);
  EXPECT_EQ(read_pixel(106, 104), side2);
}

TEST_F(Ball, AnEmptyMoveSetsTheBallPixelTenTimesAndStays) {
  line(100, 100, up, side2);  // the kick-off line at the centre
  ball_at(100, 100);
  side_to_move = 0;
  side_colour = 44;
  one_player = 1;
  move(0);
  EXPECT_EQ(ball_dx, 0);
  EXPECT_EQ(ball_dy, 0);
  EXPECT_EQ(read_pixel(100, 100), 44);
  // The up probe reads side 2's 53 in place of 191, hence 138 less. The sum of 1106 is one that
  // passes the turn, here from side 0 to side 1.
  EXPECT_EQ(probe_sum, 1244 - 138);
  EXPECT_EQ(side_to_move, 1);
  EXPECT_EQ(move_phase, 1);
}

TEST_F(Ball, TheComputerKeepsItsMoveUntilTheTurnPassesBack) {
  line(100, 120, up_right, side1);  // ends at (110, 110)
  ball_at(100, 100);
  // With one player, side 2 has no direction to choose: move_phase stays at 2 through its moves
  // and returns to 1 with side 1's turn.
  one_player = 1;
  side_to_move = 1;
  side_colour = side1;
  move(right);  // fresh point: to side 2, whose move is made next frame
  EXPECT_EQ(side_to_move, 2);
  EXPECT_EQ(move_phase, 2);
  side_colour = side2;
  move(down);  // onto the touched (110, 110): side 2 again
  EXPECT_EQ(side_to_move, 2);
  EXPECT_EQ(move_phase, 2);
  move(right);  // fresh: back to the person
  EXPECT_EQ(side_to_move, 1);
  EXPECT_EQ(move_phase, 1);
}

TEST_F(Ball, DrawingTheBallLeavesEveryProbeAlone) {
  ball_at(110, 100);
  draw_ball();
  EXPECT_EQ(read_pixel(100, 100), 40);
  EXPECT_EQ(read_pixel(110, 100), 40);
  // The ball's own pixels must miss the points probed round it and round the centre, or its colour
  // would enter the probes and could change whose turn follows.
  EXPECT_EQ(near(), fresh_point);
  take_centre_probes();
  EXPECT_EQ(centre_probes, fresh_point);
}

TEST_F(Ball, TheCentreProbesReadTheCentreWhereverTheBallIs) {
  line(100, 100, up_left, side1);
  line(100, 100, right, side2);
  take_centre_probes();
  // In clockwise order from the left, the up-left line is the second entry and the right one the
  // fifth.
  const NearProbes expected = {axis_grass, side1, axis_grass, diagonal_grass, side2, diagonal_grass, axis_grass, diagonal_grass};
  EXPECT_EQ(centre_probes, expected);
}

TEST_F(Ball, ASideClosedInAtAFieldCornerConcedes) {
  // At (10, 20) only the diagonal into the field is free; once it is drawn
  // the side there has no way out.
  ball_at(10, 20);
  take_ball_probes();
  EXPECT_TRUE(is_free(probe_down_right));
  line(20, 30, up_left, side2);
  side_to_move = 1;
  // Probes are stored readings, so they are taken again now that the line is there; the first set
  // still shows the diagonal free.
  take_ball_probes();
  take_centre_probes();
  check_stuck();
  // Side 1 was to move, so the goal counts for side 2 and the ball goes back to the centre for the
  // kick-off.
  EXPECT_EQ(side2_score, 1);
  EXPECT_EQ(match_next, MatchStep::kick_off);
  EXPECT_EQ(ball_dx, 0);
  EXPECT_EQ(ball_dy, 0);
}

}  // namespace
