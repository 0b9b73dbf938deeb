// The match variables: plain global state shared by the match's steps and the
// menu. The screen itself is the board; nothing else is kept.
//
// Every number is a single-precision real holding a whole number (except
// digit_shade); a real handed to a service goes through to_int. All start at 0.
#pragma once

#include <array>
#include <cstdint>

#include "platform/services.h"

// The numbers, once each, for their definitions and for the state dump.
#define MATCH_NUMBERS(X) \
  X(side1_score)         \
  X(side2_score)         \
  X(match_minutes)       \
  X(match_seconds)       \
  X(wall_seconds)        \
  X(last_wall_seconds)   \
  X(digit_shade)         \
  X(scan_x)              \
  X(scan_y)              \
  X(one_player)          \
  X(side_to_move)        \
  X(side_colour)         \
  X(move_phase)          \
  X(move_direction)      \
  X(turn_passed)         \
  X(move_step)           \
  X(ball_dx)             \
  X(ball_dy)             \
  X(probe_left)          \
  X(probe_up_left)       \
  X(probe_up)            \
  X(probe_up_right)      \
  X(probe_right)         \
  X(probe_down_right)    \
  X(probe_down)          \
  X(probe_down_left)     \
  X(probe_far_left)      \
  X(probe_far_right)     \
  X(probe_sum)           \
  X(stuck_goal)          \
  X(computer_plan)       \
  X(computer_draw)

#define DECLARE_MATCH_NUMBER(name) extern float name;
MATCH_NUMBERS(DECLARE_MATCH_NUMBER)
#undef DECLARE_MATCH_NUMBER

// The near-probe pattern around the centre point, read every frame.
extern std::array<float, 8> centre_probes;

// The key read in this frame.
extern KeyText match_key;

// The badges, grabbed at set-up and put back to show the side to move.
extern std::array<std::int32_t, 202> side1_badge_image;
extern std::array<std::int32_t, 203> side2_badge_image;

// Where the match goes on when the current step ends: the jumps between
// set-up, kick-off, the frame loop and the menu, as one loop with a reason.
enum class MatchStep { frame, kick_off, start_match, menu };
extern MatchStep match_next;
