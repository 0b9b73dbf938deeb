#pragma once

// The menu from its first step: clears the screen, resets the scores and the
// match clock, draws the menu and runs its frames, one per tick, with the two
// balls bouncing and the cursor moved by Up and Down. Returns when Enter
// chooses ONE PLAYER or TWO PLAYERS (one_player set); QUIT ends the program.
void run_menu();

// The whole menu picture on a cleared screen, with the ball at (8,43) that
// run_menu grabs as the ball image.
void draw_menu_screen();
