// The game's view, as the platform reads it: the screen, whose side may
// choose a direction, and where the ball stands.
#include <gtest/gtest.h>

#include <string>

#include "game/running_screen.h"
#include "match/state.h"
#include "programs/game_view.h"
#include "tests/play_fixture.h"

namespace {

struct ViewCase {
  const char* name;
  const char* screen;
  float one_player;
  float side_to_move;
  float move_phase;
  // Expected 0 off the match screen, whatever side_to_move holds; in a match, a side_to_move of 0
  // is expected as side 1.
  int expected_side;
  // True only for rows on the match screen in move phase 1 with a person to move; when one_player
  // is 1, side 2 is the computer's and expects false.
  bool expected_choosing;
};

TEST(GameView, SaysWhoseSideMayChooseADirection) {
  const ViewCase cases[] = {
      {"menu", "menu", 0, 1, 1, 0, false},
      {"full time", "full_time", 0, 2, 1, 0, false},
      {"side 1 choosing", "match", 0, 1, 1, 1, true},
      {"side 2 choosing", "match", 0, 2, 1, 2, true},
      {"side 1 moving", "match", 0, 1, 2, 1, false},
      {"the computer's side", "match", 1, 2, 1, 2, false},
      {"the person against the computer", "match", 1, 1, 1, 1, true},
      {"side 0 after a goal plays with side 1's keys", "match", 0, 0, 1, 1, true},
      {"side 0 before the computer's carried-over move", "match", 1, 0, 2, 1, false},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting comes before the assignments so that no row inherits state from the last one.
    play_fixture::reset_play_state();
    running_screen = c.screen;
    one_player = c.one_player;
    side_to_move = c.side_to_move;
    move_phase = c.move_phase;
    const platform::GameView view = game_view();
    EXPECT_EQ(std::string(view.screen), c.screen);
    EXPECT_EQ(view.one_player, c.one_player == 1);
    EXPECT_EQ(view.side_to_move, c.expected_side);
    EXPECT_EQ(view.choosing_direction, c.expected_choosing);
  }
  // The screen name is a global that outlives the test, so the last row's "match" is replaced.
  running_screen = "start";
}

TEST(GameView, PutsTheBallOnItsScreenPixel) {
  play_fixture::reset_play_state();
  running_screen = "match";
  // Offsets from the centre spot at pixel (100, 100): 100 - 30 = 70 across, 100 + 20 = 120 down.
  ball_dx = -30;
  ball_dy = 20;
  const platform::GameView view = game_view();
  EXPECT_EQ(view.ball_x, 70);
  EXPECT_EQ(view.ball_y, 120);
  running_screen = "start";
}

}  // namespace
