#pragma once

// The goal tests of a frame; a goal runs its handler, which sets match_next
// to MatchStep::kick_off or MatchStep::start_match.
void goal_tests();
void goal_for_side1();  // ball in the bottom goal, or side 2 stuck
void goal_for_side2();  // ball in the top goal, or side 1 stuck
