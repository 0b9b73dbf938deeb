// The match clock: eight match seconds for every change of the wall clock's
// seconds, shown as shaded digits in the panel's display strip.
#include "match/clock.h"

#include "match/state.h"
#include "platform/services.h"

namespace {

// Whether every pixel the stamp below would write already holds what it
// would write (the same digits as the last stamp, and nothing drawn over the
// strip since): then the stamp changes no pixel, nor screen.changes, and is
// left out.
bool stamp_is_shown() {
  float shade = 20;
  for (int y = 0; y <= 6; ++y) {
    shade += 1.6f;
    const int digit = Whole(shade).value();
    int differing = 0;
    for (int x = 0; x <= 54; ++x) {
      const int colour = read_pixel(256 + x, 8 + y);
      const int shown = read_pixel(220 + x, 97 + y);
      differing |= ((colour == 0) & (shown != 0)) | ((colour == 16) & (shown != digit));
    }
    if (differing > 0) return false;
  }
  return true;
}

}  // namespace

void show_clock() {
  set_text_colour(16);
  locate_cursor(2, 32);
  print_number(match_minutes, false);
  print_text(":", false);
  print_number(whole_part(match_seconds), true);

  // The stencil's background wipes the old digits; its pixels become digits
  // that brighten row by row.
  const bool shown_already = stamp_is_shown();
  digit_shade = 20;
  for (scan_y = 0; scan_y <= 6; scan_y += 1) {
    digit_shade += 1.6f;
    if (shown_already) {
      scan_x = 55;  // where the row's loop ends
      continue;
    }
    for (scan_x = 0; scan_x <= 54; scan_x += 1) {
      const int colour = read_pixel(256 + scan_x, 8 + scan_y);
      if (colour == 0) set_pixel(220 + scan_x, 97 + scan_y, 0);
      if (colour == 16) set_pixel(220 + scan_x, 97 + scan_y, digit_shade);
    }
  }
}

void update_clock() {
  wall_seconds = text_value(right_part(time_of_day_text(), 2));
  if (wall_seconds != last_wall_seconds) match_seconds += 8;
  // A change of the second between the two readings adds nothing.
  last_wall_seconds = text_value(right_part(time_of_day_text(), 2));
  if (match_seconds > 59) {
    match_minutes += 1;
    match_seconds = 0;
  }
}
