// The two ways into a match's frames: a fresh pitch, or a kick-off on the
// pitch as it stands (after a goal the lines stay).
#include "match/setup.h"

#include "game/running_screen.h"
#include "match/pitch.h"
#include "match/state.h"
#include "platform/services.h"

namespace {

// Each pixel of the printed scores lights the stud one column and one row in
// from the plate's top-left stud.
void enlarge_scores() {
  for (scan_y = 0; scan_y <= 24; scan_y += 1)
    for (scan_x = 0; scan_x <= 16; scan_x += 1)
      if (read_pixel(280 + scan_x, 32 + scan_y) == 16) {
        fill_box(217 + 3 * scan_x, 67 + 3 * scan_y, 218 + 3 * scan_x, 68 + 3 * scan_y, 40);
        set_pixel(217 + 3 * scan_x, 67 + 3 * scan_y, 12);
        set_pixel(218 + 3 * scan_x, 68 + 3 * scan_y, 4);
      }
}

}  // namespace

void start_match() {
  running_screen = "match";
  clear_screen();
  ball_dx = 0;
  ball_dy = 0;
  move_direction = 0;
  move_phase = 1;
  turn_passed = 1;
  side_to_move = whole_part(random_unit() * 1.99f) + 1;
  if (side_to_move == 1) side_colour = 44;
  if (side_to_move == 2) side_colour = 53;
  draw_pitch();
  draw_side1_badge();
  grab_block(290, 89, 316, 111, side1_badge_image);
  // Side 2's badge stays on show until the first frame puts the mover's.
  draw_side2_badge();
  grab_block(290, 89, 316, 111, side2_badge_image);
  match_next = MatchStep::kick_off;
}

void kick_off() {
  // Printed in the stencil colour, black on black: only the studs show them.
  set_text_colour(16);
  locate_cursor(5, 35);
  print_number(side1_score, true);
  locate_cursor(7, 35);
  print_number(side2_score, true);
  enlarge_scores();
  match_next = MatchStep::frame;
}
