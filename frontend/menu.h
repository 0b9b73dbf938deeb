#pragma once

// The menu from its first step; returns when ONE PLAYER or TWO PLAYERS is
// chosen (one_player set). QUIT ends the program.
void run_menu();
void draw_menu_screen();
