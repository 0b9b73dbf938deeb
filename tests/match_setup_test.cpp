// Setting up a match and kicking off: the move state, the drawn side, the
// grabbed badges, and the scores lit on the stud plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/running_screen.h"
#include "match/setup.h"
#include "match/state.h"
#include "platform/random_state.h"
#include "platform/services.h"
#include "tests/match_support.h"
#include "tests/support.h"

using testing_support::VirtualRun;

namespace {

// Stud (column, row) of the plate, counted from 0 at (214, 64).
int stud_x(int column) { return 214 + 3 * column; }
int stud_y(int row) { return 64 + 3 * row; }

// Stud (1,1), for example, is the 2 x 2 block at (217,67). All four pixels must match, so a stud
// drawn only in part is neither lit nor unlit, and a failed stud_lit does not stand for
// stud_unlit.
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
  match_support::chose_two_players();
  // Each value set here differs from the one expected after start_match, so a reset that gets lost
  // cannot pass by luck.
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
  // start_match only names the next step. kick_off, tested further down, is what moves match_next
  // on to frame.
  EXPECT_EQ(match_next, MatchStep::kick_off);
}

TEST(StartMatch, DrawsTheKickOffSideFromTheNextRandomNumber) {
  struct Case {
    std::uint32_t state;  // the generator's state before the draw
    float side;
  };
  // Next draws: 0, just below 1 / 1.99, just above it, and the largest.
  const Case cases[] = {{13497921, 1}, {16382814, 1}, {208051, 2}, {12895468, 2}};
  // The second and third states straddle 1 / 1.99, about 0.5025. An even split at 0.5 would give
  // side 2 for the second state and fail here.
  for (const auto& c : cases) {
    VirtualRun run;
    // Set right before start_match, so that the side is drawn from this state and not from a later
    // one.
    platform::random_state = c.state;
    start_match();
    EXPECT_EQ(side_to_move, c.side) << c.state;
    EXPECT_EQ(side_colour, c.side == 1 ? 44 : 53) << c.state;
  }
}

// Clearing scores and clock belongs to the menu's first step. If start_match did it too, the
// restart after a goal would wipe the match so far.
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

  struct Badge {
    ConstBlockArray image;
    int outer, centre;
  };
  for (const auto& badge : {Badge{side1_badge_image, 102, 44}, Badge{side2_badge_image, 126, 53}}) {
    // Each image is the whole 27 x 23 window, its black margin included.
    fill_box(280, 80, 319, 120, 7);
    // The area around was just filled with 7, so whatever is no longer 7 marks the block's extent.
    // The loops go one pixel beyond the window on each side and so also catch an image that is a
    // row or column too large.
    put_block(290, 89, badge.image);
    for (int y = 88; y <= 112; ++y)
      for (int x = 289; x <= 317; ++x) {
        const bool inside = x >= 290 && x <= 316 && y >= 89 && y <= 111;
        EXPECT_EQ(read_pixel(x, y) != 7, inside) << x << "," << y;
      }
    EXPECT_EQ(read_pixel(290, 89), 0);
    EXPECT_EQ(read_pixel(316, 111), 0);
    EXPECT_EQ(read_pixel(294, 100), badge.outer);
    EXPECT_EQ(read_pixel(303, 100), badge.centre);
  }
}

// The scores must be in place before kick_off, which prints them and lights the plate from them.
// The caller needs a live VirtualRun.
void kick_off_with_scores(float side1, float side2) {
  start_match();
  side1_score = side1;
  side2_score = side2;
  kick_off();
}

// The printed digits serve as the expected picture: each stud is compared with the text pixel it
// stands for, so no digit shapes are written down here. Stud (1,1) belongs to text pixel (280,32),
// stud (9,17) to (288,48).
TEST(KickOff, LightsTheStudsOfEveryStencilPixelOfTheScores) {
  struct Case {
    float side1, side2;
    int side1_digits, side2_digits;
  };
  const Case cases[] = {{0, 7, 1, 1}, {12, 0, 2, 1}, {7, 12, 1, 2}};
  for (const auto& c : cases) {
    VirtualRun run;
    kick_off_with_scores(c.side1, c.side2);
    EXPECT_EQ(match_next, MatchStep::frame);
    int lit_side1 = 0, lit_side2 = 0, last_column_side1 = 0, last_column_side2 = 0;
    for (int row = 0; row <= 24; ++row)
      for (int column = 0; column <= 23; ++column) {
        // The stencil pixel that lights this stud, if any.
        const int text_x = 280 + column - 1, text_y = 32 + row - 1;
        // Row 0 and column 0 have no text pixel, and neither do the columns past 17. Their studs
        // must stay dark.
        const bool in_window = column >= 1 && column <= 17 && row >= 1;
        const bool text_pixel = in_window && read_pixel(text_x, text_y) == 16;
        if (text_pixel) {
          EXPECT_TRUE(stud_lit(column, row)) << column << "," << row;
          EXPECT_TRUE((row >= 1 && row <= 8) || (row >= 17 && row <= 24)) << column << "," << row;
          (row <= 8 ? lit_side1 : lit_side2) += 1;
          int& last_column = row <= 8 ? last_column_side1 : last_column_side2;
          last_column = std::max(last_column, column);
        } else if (row < 9 || row > 15) {  // rows 9 to 15 lie under the display strip
          EXPECT_TRUE(stud_unlit(column, row)) << column << "," << row;
        }
      }
    // Without these two minimums, a kick_off that printed nothing and lit nothing would pass the
    // loop.
    EXPECT_GT(lit_side1, 10) << c.side1;
    EXPECT_GT(lit_side2, 10) << c.side2;
    // A digit takes eight stud columns: 1..8, then 9..16.
    EXPECT_EQ(last_column_side1 > 8, c.side1_digits == 2) << c.side1;
    EXPECT_EQ(last_column_side2 > 8, c.side2_digits == 2) << c.side2;
    // Two digits fill columns 1 to 16, so column 17 is looked at but must hold no text.
    EXPECT_LE(std::max(last_column_side1, last_column_side2), 16);
  }
}

TEST(KickOff, ThePrintedScoresStayInvisibleStencils) {
  VirtualRun run;
  kick_off_with_scores(8, 8);
  // Counting the stencil pixels keeps the test from passing on an area that is merely black.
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
