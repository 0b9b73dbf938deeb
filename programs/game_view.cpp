#include "programs/game_view.h"

#include <cstring>

#include "game/running_screen.h"
#include "match/state.h"

platform::GameView game_view() {
  platform::GameView view;
  view.screen = running_screen;
  view.one_player = one_player == 1;
  if (std::strcmp(running_screen, "match") != 0) return view;
  if (side_to_move == 1 || side_to_move == 2) view.side_to_move = static_cast<int>(side_to_move);
  // Side 0 (after a goal in the top goal) plays with side 1's keys.
  if (side_to_move == 0) view.side_to_move = 1;
  // The computer's side never waits for a key.
  const bool persons_side = view.side_to_move == 1 || (view.side_to_move == 2 && !view.one_player);
  view.choosing_direction = persons_side && move_phase == 1;
  view.ball_x = static_cast<int>(100 + ball_dx);
  view.ball_y = static_cast<int>(100 + ball_dy);
  return view;
}
