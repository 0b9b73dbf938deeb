#pragma once

// The ball, its probes, the move and the turn rule. Each step reads and
// writes the match state; check_stuck may end the frame through a goal
// handler (match_next is then no longer MatchStep::frame).
void take_ball_probes();
void check_stuck();
void draw_ball();
void make_move();
void pass_turn_rule();
void take_centre_probes();
