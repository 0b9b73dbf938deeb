// Setting up a match and kicking off: the move state, the drawn side, the
// grabbed badges, and the scores lit on the stud plate.
#include <gtest/gtest.h>

#include <string>

#include "frontend/running_screen.h"
#include "match/setup.h"
#include "match/state.h"
#include "platform/random_state.h"
#include "platform/services.h"
#include "tests/support.h"

using testing_support::VirtualRun;

namespace {

void enter_from_menu() {
  side1_score = 0;
  side2_score = 0;
  match_minutes = 0;
  match_seconds = 0;
}

// Stud (column, row) of the plate, counted from 0 at (214, 64).
int stud_x(int column) { return 214 + 3 * column; }
int stud_y(int row) { return 64 + 3 * row; }

bool stud_lit(int column, int row) {
  const int x = stud_x(column), y = stud_y(row);
  return read_pixel(x, y) == 12 && read_pixel(x + 1, y) == 40 && read_pixel(x, y + 1) == 40 &&
         read_pixel(x + 1, y + 1) == 4;
}

bool stud_unlit(int column, int row) {
  const int x = stud_x(column), y = stud_y(row);
  return read_pixel(x, y) == 103 && read_pixel(x + 1, y) == 104 && read_pixel(x, y + 1) == 104 &&
         read_pixel(x + 1, y + 1) == 105;
}

TEST(StartMatch, PutsTheBallOnTheCentreAndWaitsForTheFirstDirection) {
  VirtualRun run;
  enter_from_menu();
  ball_dx = 30;
  ball_dy = -50;
  move_direction = 4;
  move_phase = 2;
  turn_passed = 0;
  set_pixel(100, 100, 44);  // a line of the last match
  start_match();
  EXPECT_EQ(ball_dx, 0);
  EXPECT_EQ(ball_dy, 0);
  EXPECT_EQ(move_direction, 0);
  EXPECT_EQ(move_phase, 1);
  EXPECT_EQ(turn_passed, 1);
  EXPECT_EQ(read_pixel(100, 100), 191);
  EXPECT_EQ(std::string(running_screen), "match");
  EXPECT_EQ(match_next, MatchStep::kick_off);
}

TEST(StartMatch, DrawsTheKickOffSideFromTheNextRandomNumber) {
  struct Case {
    std::uint32_t state;  // the generator's state before the draw
    float side;
  };
  // Next draws: 0, just below 1 / 1.99, just above it, and the largest.
  const Case cases[] = {{13497921, 1}, {16382814, 1}, {208051, 2}, {12895468, 2}};
  for (const auto& c : cases) {
    VirtualRun run;
    platform::random_state = c.state;
    start_match();
    EXPECT_EQ(side_to_move, c.side) << c.state;
    EXPECT_EQ(side_colour, c.side == 1 ? 44 : 53) << c.state;
  }
}

TEST(StartMatch, KeepsScoresAndClockForARestartAfterAGoal) {
  VirtualRun run;
  side1_score = 3;
  side2_score = 12;
  match_minutes = 47;
  match_seconds = 16;
  start_match();
  EXPECT_EQ(side1_score, 3);
  EXPECT_EQ(side2_score, 12);
  EXPECT_EQ(match_minutes, 47);
  EXPECT_EQ(match_seconds, 16);
}

TEST(StartMatch, GrabsBothBadgesAndLeavesSideTwosOnShow) {
  VirtualRun run;
  start_match();
  EXPECT_EQ(read_pixel(303, 100), 53);
  EXPECT_EQ(read_pixel(294, 100), 126);

  put_block(290, 89, side1_badge_image);
  EXPECT_EQ(read_pixel(303, 100), 44);
  EXPECT_EQ(read_pixel(294, 100), 102);
  EXPECT_EQ(read_pixel(290, 89), 0);
  EXPECT_EQ(read_pixel(316, 111), 0);
  EXPECT_EQ(read_pixel(289, 100), 22);  // the frame beside the image is not part of it

  put_block(290, 89, side2_badge_image);
  EXPECT_EQ(read_pixel(303, 100), 53);
}

TEST(KickOff, LightsTheStudsOfEveryStencilPixelOfTheScores) {
  struct Case {
    float side1, side2;
    int side1_columns, side2_columns;  // stud columns 1..8 for one digit, 1..16 for two
  };
  const Case cases[] = {{0, 7, 8, 8}, {12, 0, 16, 8}, {7, 12, 8, 16}};
  for (const auto& c : cases) {
    VirtualRun run;
    start_match();
    side1_score = c.side1;
    side2_score = c.side2;
    kick_off();
    EXPECT_EQ(match_next, MatchStep::frame);
    int lit_side1 = 0, lit_side2 = 0;
    for (int row = 0; row <= 24; ++row)
      for (int column = 0; column <= 23; ++column) {
        // The stencil pixel that lights this stud, if any.
        const int text_x = 280 + column - 1, text_y = 32 + row - 1;
        const bool in_window = column >= 1 && column <= 17 && row >= 1;
        const bool text_pixel = in_window && read_pixel(text_x, text_y) == 16;
        if (text_pixel) {
          EXPECT_TRUE(stud_lit(column, row)) << column << "," << row;
          EXPECT_TRUE((row >= 1 && row <= 8) || (row >= 17 && row <= 24)) << column << "," << row;
          EXPECT_LE(column, row <= 8 ? c.side1_columns : c.side2_columns);
          (row <= 8 ? lit_side1 : lit_side2) += 1;
        } else if (row < 9 || row > 15) {  // rows 9 to 15 lie under the display strip
          EXPECT_TRUE(stud_unlit(column, row)) << column << "," << row;
        }
      }
    EXPECT_GT(lit_side1, 10) << c.side1;
    EXPECT_GT(lit_side2, 10) << c.side2;
  }
}

TEST(KickOff, TwoDigitsLightBothHalvesOfTheWindow) {
  VirtualRun run;
  start_match();
  side1_score = 12;
  side2_score = 7;
  kick_off();
  bool first_digit = false, second_digit = false, side2_second_digit = false;
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 23; ++column)
      if (stud_lit(column, row)) {
        if (row <= 8) (column <= 8 ? first_digit : second_digit) = true;
        if (row >= 17 && column > 8) side2_second_digit = true;
      }
  EXPECT_TRUE(first_digit);
  EXPECT_TRUE(second_digit);
  EXPECT_FALSE(side2_second_digit);
}

TEST(KickOff, ThePrintedScoresStayInvisibleStencils) {
  VirtualRun run;
  start_match();
  side1_score = 8;
  side2_score = 8;
  kick_off();
  int stencil = 0;
  for (int y = 32; y <= 55; ++y)
    for (int x = 272; x <= 303; ++x) {
      const int colour = read_pixel(x, y);
      EXPECT_TRUE(colour == 0 || colour == 16) << x << "," << y;
      stencil += colour == 16;
    }
  EXPECT_GT(stencil, 20);
}

}  // namespace
