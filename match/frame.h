#pragma once

// The match, from the menu's choice until full time or Esc: set-up, kick-off
// and frames, as one loop driven by match_next. Returns to the menu.
void play_match();

// One pass of the frame loop; sets match_next when the frame ends the loop.
void match_frame();
