#pragma once

// The fixed picture of the match screen. Its colours are the match's rules:
// above 55 a move may pass, below 55 it is stopped.
void draw_pitch();    // pitch, goals, banners, frame, connectors and panel, on a cleared screen
void redraw_panel();  // the panel again, over the scores and clock it showed
void draw_side1_badge();
void draw_side2_badge();
