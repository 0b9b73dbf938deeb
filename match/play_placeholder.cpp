// Placeholder until the play steps land: the ball never moves.
#include "match/ball.h"
#include "match/computer.h"
#include "match/goals.h"
#include "match/player_control.h"

void take_ball_probes() {}
void check_stuck() {}
void draw_ball() {}
void make_move() {}
void pass_turn_rule() {}
void take_centre_probes() {}
void handle_match_key() {}
void choose_computer_move() {}
void goal_tests() {}
void goal_for_side1() {}
void goal_for_side2() {}
