#include "frontend/title.h"

#include "game/running_screen.h"
#include "game/wait_for_enter.h"
#include "game/wait_tick.h"

namespace {

float letter_shade = 0;
float font_row = 0;
Text stencil_text;

// Draws font row font_row of the newest stencil character: each lit pixel
// becomes a 2 x 2 block with a 2 x 4 block below and to its right. The scan
// takes a ninth column, still blank, which the next character scans again.
void enlarge_font_row() {
  const float length = text_length(stencil_text);
  for (float x = 8 * (length - 1); x <= 8 * length; ++x) {
    if (read_pixel(x, font_row) == 16) {
      fill_box(2 * x + 1, 4 * font_row + 80, 2 * x + 2, 4 * font_row + 81, letter_shade);
      fill_box(2 * x + 3, 4 * font_row + 82, 2 * x + 4, 4 * font_row + 85, letter_shade);
    }
  }
}

}  // namespace

void show_title() {
  running_screen = "title";
  clear_screen();
  for (int pause = 1; pause <= 10; ++pause) wait_tick();
  set_text_colour(16);

  for (float count = 1; count <= 20; ++count) {
    letter_shade = 200;
    locate_cursor(1, 1);
    stencil_text = middle_part(game_title, 1, count);
    print_text(stencil_text, true);
    // The font's bottom row, 7, is never copied.
    for (font_row = 0; font_row <= 6; ++font_row) {
      letter_shade += 1;
      // The two blanks of the name pass without a tick.
      const int length = text_length(stencil_text);
      if (length != 7 && length != 16) wait_tick();
      enlarge_font_row();
    }
    if (poll_key() == enter_key) return;
  }

  wait_for_enter();
}
