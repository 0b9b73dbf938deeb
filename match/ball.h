#pragma once

#include <array>

// The ball, its probes, the move and the turn rule. Each step reads and
// writes the match state.
void take_ball_probes();
void draw_ball();
void make_move();
void pass_turn_rule();
void take_centre_probes();

// A colour read from the pitch: above 55 a move may pass, below 55 it is
// stopped (55 itself never occurs on the pitch and is neither).
inline bool is_free(float colour) { return colour > 55; }
inline bool is_blocked(float colour) { return colour < 55; }

// The eight near probes in probe order: left, up-left, up, up-right, right,
// down-right, down, down-left.
std::array<float, 8> near_probes();

// The near probe that must be free for a move in a direction code 1..8; for
// code 0, no direction, a blocked colour.
float direction_probe(float direction);
