// The menu's picture: the leaning title, the playing area and its frames, the
// box with the four texts, and the ball to be grabbed.
#include "frontend/menu.h"
#include "frontend/title.h"
#include "platform/services.h"

namespace {

float stencil_x = 0;
float stencil_row = 0;
float stroke_colour = 0;
float text_shade = 0;
float row_in_cell = 0;

// Every lit pixel of the stencil title becomes a three-pixel slanted stroke,
// so the title comes out twice as tall and leaning. Later strokes win.
void draw_leaning_title() {
  set_text_colour(16);
  print_text(game_title, true);  // at row 1, column 1, where clear_screen left the cursor
  stroke_colour = 200;
  for (stencil_row = 0; stencil_row <= 6; ++stencil_row) {
    stroke_colour += 1;
    for (stencil_x = 0; stencil_x <= 156; ++stencil_x) {
      if (read_pixel(stencil_x, stencil_row) == 16)
        draw_line(stencil_x + 77, 2 * stencil_row + 8, stencil_x + 78, 2 * stencil_row + 10, stroke_colour);
    }
  }
}

void draw_menu_box() {
  draw_box(83, 85, 236, 148, 203);
  draw_box(84, 86, 235, 147, 202);
  draw_box(85, 87, 234, 146, 201);
  draw_box(86, 88, 233, 145, 208);
  draw_box(87, 89, 232, 144, 209);
  fill_box(88, 90, 231, 143, 0);
}

void print_menu_texts() {
  set_text_colour(16);
  locate_cursor(13, 19);
  print_text("MENU       ", true);
  locate_cursor(15, 16);
  print_text("ONE PLAYER  ", true);
  locate_cursor(16, 16);
  print_text("TWO PLAYERS ", true);
  locate_cursor(17, 16);
  print_text("QUIT        ", true);
}

// Font rows 0..6 of each text row get shades 23..29, row 7 gets 22. Each
// stencil pixel paints its left neighbour, so every run moves one pixel left
// and its rightmost pixel keeps the black stencil colour.
void shade_menu_texts() {
  text_shade = 22;
  row_in_cell = 0;
  for (stencil_row = 0; stencil_row <= 38; ++stencil_row) {
    text_shade += 1;
    row_in_cell += 1;
    if (row_in_cell == 8) {
      row_in_cell = 0;
      text_shade = 22;
    }
    for (stencil_x = 0; stencil_x <= 85; ++stencil_x) {
      if (read_pixel(120 + stencil_x, 96 + stencil_row) == 16)
        set_pixel(119 + stencil_x, 96 + stencil_row, text_shade);
    }
  }
}

// A white ball with black patches and grey highlights, spanning x 4..12 and
// y 39..47, so the grabbed 13 x 13 image keeps a margin of the free colour.
void draw_ball_to_grab() {
  draw_circle(8, 43, 4, 15, 1.0f);
  flood_fill(8, 43, 15, 15);

  draw_line(4, 41, 5, 40, 0);
  draw_line(9, 39, 10, 39, 0);
  set_pixel(11, 40, 0);
  fill_box(7, 41, 8, 43, 0);
  set_pixel(6, 42, 0);
  set_pixel(8, 44, 0);
  draw_line(9, 42, 9, 43, 0);
  draw_line(4, 45, 5, 45, 0);
  draw_line(5, 46, 6, 46, 0);
  draw_line(11, 45, 11, 46, 0);
  draw_line(12, 44, 12, 45, 0);

  draw_line(12, 41, 12, 43, 26);
  draw_line(11, 43, 11, 44, 26);
  draw_line(7, 47, 9, 47, 26);
  draw_line(8, 46, 10, 46, 26);
  set_pixel(10, 45, 26);
  set_pixel(6, 39, 26);

  draw_line(6, 45, 9, 45, 29);
  draw_line(7, 44, 7, 46, 29);
  draw_line(9, 44, 10, 44, 29);
  draw_line(10, 42, 10, 43, 29);
  draw_line(11, 41, 11, 42, 29);
}

}  // namespace

void draw_menu_screen() {
  draw_leaning_title();
  fill_box(0, 35, 320, 200, 204);  // the playing area; the edge beyond the screen is clipped
  draw_menu_box();
  draw_box(0, 35, 319, 199, 44);
  draw_box(1, 36, 318, 198, 210);
  print_menu_texts();
  shade_menu_texts();
  draw_ball_to_grab();
}
