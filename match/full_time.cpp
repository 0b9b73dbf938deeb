// "FULL TIME" over the pitch: the stencil text read back and drawn twice as
// tall, each pixel a red column and a grey one, the red brightening downward.
#include "match/full_time.h"

#include "game/running_screen.h"
#include "platform/services.h"

void show_full_time() {
  running_screen = "full_time";
  set_text_colour(16);
  locate_cursor(1, 26);
  print_text("FULL TIME", true);

  fill_box(47, 87, 153, 113, 202);
  fill_box(48, 88, 152, 112, 201);
  fill_box(49, 89, 151, 111, 208);
  fill_box(50, 90, 150, 110, 209);
  fill_box(51, 91, 149, 109, 0);

  // Fresh at every call, so a second full time draws the same picture.
  float main_shade = 80;
  float edge_shade = 20;
  float red_level = 21;
  for (float row = 0; row <= 6; row += 1) {
    main_shade += 1;
    edge_shade += 1;
    red_level += 6;
    set_palette_entry(main_shade, red_level);
    for (float column = 0; column <= 95; column += 1) {
      if (read_pixel(200 + column, row) == 16)
        draw_line(64 + column, 94 + 2 * row, 64 + column, 95 + 2 * row, main_shade);
      // Read again: the game's own second test.
      if (read_pixel(200 + column, row) == 16)
        draw_line(65 + column, 94 + 2 * row, 65 + column, 95 + 2 * row, edge_shade);
    }
  }
}
