#pragma once

// A fresh pitch: ball on the centre, random kick-off side, badges grabbed.
// Continues at kick_off (match_next).
void start_match();

// Shows the scores on the stud plate; continues at the frame loop (match_next).
void kick_off();
