// Small scripted positions for the play steps: probe colours set by hand, or a
// real pitch with lines placed where a test needs them.
#pragma once

#include <array>
#include <string>

#include "match/ball.h"
#include "match/state.h"

namespace play_fixture {

// Colours the pitch gives its free points and segments, and blocked ones.
constexpr float axis_grass = 191;
constexpr float diagonal_grass = 120;
constexpr float side1 = 44;
constexpr float side2 = 53;
constexpr float white = 15;
constexpr float surround = 2;

// The eight near probes, in probe order: left, up-left, up, up-right, right,
// down-right, down, down-left.
using NearProbes = std::array<float, 8>;

constexpr NearProbes fresh_point = {axis_grass, diagonal_grass, axis_grass, diagonal_grass,
                                    axis_grass, diagonal_grass, axis_grass, diagonal_grass};

inline void set_near_probes(const NearProbes& colours) {
  probe_left = colours[0];
  probe_up_left = colours[1];
  probe_up = colours[2];
  probe_up_right = colours[3];
  probe_right = colours[4];
  probe_down_right = colours[5];
  probe_down = colours[6];
  probe_down_left = colours[7];
}

// A match between moves: the ball on the centre, side 1 to choose in a
// two-player match, no scores, no goal pending.
inline void reset_play_state() {
  ball_dx = 0;
  ball_dy = 0;
  move_direction = 0;
  move_phase = 1;
  turn_passed = 1;
  side_to_move = 1;
  side_colour = 44;
  one_player = 0;
  stuck_goal = 0;
  side1_score = 0;
  side2_score = 0;
  match_next = MatchStep::frame;
}

// The key text of a key without a character code.
inline std::string scan_code(int code) { return {'\0', static_cast<char>(code)}; }

// Puts the ball on a screen point.
inline void ball_at(int x, int y) {
  ball_dx = static_cast<float>(x - 100);
  ball_dy = static_cast<float>(y - 100);
}

// Draws a line from a screen point in a direction and colour, as a move of
// that side would, leaving the ball at its end.
inline void line(int x, int y, float direction, float colour) {
  ball_at(x, y);
  side_colour = colour;
  move_direction = direction;
  make_move();
}

}  // namespace play_fixture
