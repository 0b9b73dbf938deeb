// Placeholder until the match screen lands.
#include "frontend/full_time.h"
#include "match/frame.h"
#include "match/pitch.h"
#include "match/setup.h"

// With these empty bodies nothing is drawn, match_next is never set, and control returns to the
// caller at once.
void draw_pitch() {}
void redraw_panel() {}
void draw_side1_badge() {}
void draw_side2_badge() {}
void start_match() {}
void kick_off() {}
void play_match() {}
void match_frame() {}
void show_clock() {}
void update_clock() {}
void show_full_time() {}
