// Side 2 in a one-player match: it sees only the probes around the ball. It
// goes up when it can, sideways when it cannot, down when it can do neither.
#include "match/computer.h"

#include <array>
#include <cstddef>

#include "match/ball.h"
#include "match/state.h"

namespace {

// Direction codes by draw: the middle one of three is drawn twice as often.
constexpr std::array<float, 3> forward_moves = {5, 6, 2};   // up-left, up-right, up
constexpr std::array<float, 2> sideways_moves = {1, 3};     // left, right
constexpr std::array<float, 3> backward_moves = {4, 7, 8};  // down, down-right, down-left

// computer_draw = r x (choices - 1), rounded half to even, + 1; drawn again
// while its direction is blocked, so blocked ones drop out and the rest keep
// their weights.
template <std::size_t choices>
float draw_free_direction(const std::array<float, choices>& moves) {
  do {
    computer_draw = static_cast<float>(to_int(random_unit() * static_cast<float>(choices - 1)) + 1);
  } while (is_blocked(direction_probe(moves[static_cast<std::size_t>(computer_draw) - 1])));
  return moves[static_cast<std::size_t>(computer_draw) - 1];
}

// In the column next to a touchline, with the other side blocked, a move
// towards the touchline becomes a move back down when one is open.
bool turns_back_at_touchline() {
  const bool way_down = is_free(probe_down_right) || is_free(probe_down) || is_free(probe_down_left);
  if (computer_draw == 1) return is_free(probe_left) && probe_far_left == 2 && is_blocked(probe_right) && way_down;
  return is_free(probe_right) && probe_far_right == 2 && is_blocked(probe_left) && way_down;
}

}  // namespace

void choose_computer_move() {
  if (is_free(probe_up) || is_free(probe_up_right) || is_free(probe_up_left))
    computer_plan = 1;
  else if (is_free(probe_right) || is_free(probe_left))
    computer_plan = 2;
  else
    computer_plan = 3;

  if (computer_plan == 1) move_direction = draw_free_direction(forward_moves);
  if (computer_plan == 2) {
    const float sideways = draw_free_direction(sideways_moves);
    if (turns_back_at_touchline())
      computer_plan = 3;
    else
      move_direction = sideways;
  }
  if (computer_plan == 3) move_direction = draw_free_direction(backward_moves);
}
