#pragma once

// The match clock in the panel's display strip. Both run every tick of a
// frame and of each step of a move.
void show_clock();    // prints the clock as a stencil and copies it shaded into the display strip
void update_clock();  // advances the match clock from the wall clock
