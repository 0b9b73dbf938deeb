#pragma once

// The goal tests of a frame; a goal runs its handler, which sets match_next
// to MatchStep::kick_off or MatchStep::start_match.
void goal_tests();

// A side with no free direction concedes: the stuck sound and the other
// side's goal handler (match_next is then no longer MatchStep::frame).
void check_stuck();
void goal_for_side1();  // ball in the bottom goal, or side 2 stuck
void goal_for_side2();  // ball in the top goal, or side 1 stuck
