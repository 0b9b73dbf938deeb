// The line game itself: the screen around the ball is the board, read back
// pixel by pixel.
#include "match/ball.h"

#include <array>
#include <cstddef>
#include <numeric>

#include "game/wait_tick.h"
#include "match/clock.h"
#include "match/state.h"

namespace {

struct Direction {
  float dx, dy;       // the ball's change per step of a move
  const float* probe;  // the probe that must be free
};

// By direction code: none, left, up, right, down, up-left, up-right,
// down-right, down-left.
const std::array<Direction, 9> directions = {{
    {0, 0, nullptr},
    {-1, 0, &probe_left},
    {0, -1, &probe_up},
    {1, 0, &probe_right},
    {0, 1, &probe_down},
    {-1, -1, &probe_up_left},
    {1, -1, &probe_up_right},
    {1, 1, &probe_down_right},
    {-1, 1, &probe_down_left},
}};

const Direction& direction_of(float code) { return directions[static_cast<std::size_t>(code)]; }

}  // namespace

std::array<float, 8> near_probes() {
  return {probe_left, probe_up_left, probe_up, probe_up_right, probe_right, probe_down_right, probe_down, probe_down_left};
}

float direction_probe(float direction) {
  const float* probe = direction_of(direction).probe;
  return probe ? *probe : 0;
}

// Two pixels out from the ball in the eight directions, then twelve to either
// side, which tells the computer it stands one column in from a touchline.
void take_ball_probes() {
  probe_left = read_pixel(98 + ball_dx, 100 + ball_dy);
  probe_up_left = read_pixel(98 + ball_dx, 98 + ball_dy);
  probe_up = read_pixel(100 + ball_dx, 98 + ball_dy);
  probe_up_right = read_pixel(102 + ball_dx, 98 + ball_dy);
  probe_right = read_pixel(102 + ball_dx, 100 + ball_dy);
  probe_down_right = read_pixel(102 + ball_dx, 102 + ball_dy);
  probe_down = read_pixel(100 + ball_dx, 102 + ball_dy);
  probe_down_left = read_pixel(98 + ball_dx, 102 + ball_dy);
  probe_far_left = read_pixel(88 + ball_dx, 100 + ball_dy);
  probe_far_right = read_pixel(112 + ball_dx, 100 + ball_dy);
}

void draw_ball() {
  draw_circle(100, 100, 1, 40);
  set_pixel(100, 100, 40);
  set_pixel(100 + ball_dx, 100 + ball_dy, 40);
}

// Ten one-pixel steps, one tick each, the clock running on. The end point is
// left for the ball pixel; it is coloured when the ball leaves it.
void make_move() {
  const Direction& step = direction_of(move_direction);
  for (move_step = 1; move_step <= 10; move_step += 1) {
    show_clock();
    wait_tick();
    update_clock();
    set_pixel(100 + ball_dx, 100 + ball_dy, side_colour);
    ball_dx += step.dx;
    ball_dy += step.dy;
  }
}

// A fresh point reads 1244, so after arriving on one it reads 1097..1177 (one
// line takes 67..147 off). A second line, a white line or the surround brings
// it to 1096 or less, except two diagonals: one of each side gives 1101,
// refused by name, and two of side 2 give 1110, which passes.
void pass_turn_rule() {
  take_ball_probes();
  const auto probes = near_probes();
  probe_sum = std::accumulate(probes.begin(), probes.end(), 0.0f);
  if (probe_sum > 1096 && probe_sum != 1101) {
    turn_passed = 1;
    side_to_move += 1;
  } else {
    turn_passed = 0;
  }
  if (side_to_move > 2) side_to_move = 1;
  if (!(one_player == 1 && side_to_move == 2)) move_phase = 1;
}

// The near-probe pattern around the kick-off point, wherever the ball is.
void take_centre_probes() {
  constexpr std::array<std::array<int, 2>, 8> points = {
      {{98, 100}, {98, 98}, {100, 98}, {102, 98}, {102, 100}, {102, 102}, {100, 102}, {98, 102}}};
  for (std::size_t i = 0; i < points.size(); ++i)
    centre_probes[i] = static_cast<float>(read_pixel(points[i][0], points[i][1]));
}
