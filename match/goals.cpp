// Goals: the ball on a goal's back line, or a side with no way to go. The
// match resumes from the centre, on a fresh pitch when the centre is closed.
#include "match/goals.h"

#include <algorithm>

#include "match/ball.h"
#include "match/pitch.h"
#include "match/sound_effects.h"
#include "match/state.h"

namespace {

// The stuck sound has already played for a stuck side.
void clear_goal() {
  if (stuck_goal == 0) play_sound_effect(1);
  redraw_panel();
  ball_dy = 0;
  ball_dx = 0;
  move_direction = 0;
}

// The centre probes are those of the frame that found the goal.
void restart() {
  stuck_goal = 0;
  turn_passed = 0;
  const bool closed_in = std::all_of(centre_probes.begin(), centre_probes.end(), is_blocked);
  match_next = closed_in ? MatchStep::start_match : MatchStep::kick_off;
}

}  // namespace

// A side with no free direction concedes. Side 0 (after a goal in the top
// goal) plays in side 1's colour with side 1's keys, so it concedes as side 1
// does rather than freezing the match.
void check_stuck() {
  const auto probes = near_probes();
  if (!std::all_of(probes.begin(), probes.end(), is_blocked)) return;
  play_sound_effect(3);
  stuck_goal = 1;
  if (side_to_move == 2)
    goal_for_side1();
  else
    goal_for_side2();
}

// The mouths (ball_dy = -80 and 80) are not goals; only the back lines are.
void goal_tests() {
  if (ball_dy == -90 && ball_dx >= -20 && ball_dx <= 20)
    goal_for_side2();
  else if (ball_dy == 90 && ball_dx >= -20 && ball_dx <= 20)
    goal_for_side1();
}

// Side 0 kicks off in side 1's colour and becomes side 1 at the first pass.
void goal_for_side2() {
  clear_goal();
  side2_score += 1;
  side_colour = 44;
  side_to_move = 0;
  restart();
}

void goal_for_side1() {
  clear_goal();
  side1_score += 1;
  side_colour = 53;
  side_to_move = 2;
  if (one_player == 1) move_phase = 2;  // the computer kicks off at once
  restart();
}
