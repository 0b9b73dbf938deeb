// The menu's first step and its frame loop: the bouncing balls, the cursor
// and the choice.
#include "frontend/menu.h"

#include "frontend/menu_state.h"
#include "game/running_screen.h"
#include "game/wait_tick.h"
#include "match/state.h"

namespace {

// The colour of the free space the balls bounce in.
constexpr int free_colour = 204;

void draw_cursor() {
  const float y = 107 + 8 * menu_item;
  draw_circle(105, y, 3, 20, 0.8f);
  draw_circle(105, y, 2, 24);
  flood_fill(105, y, 7, 24);
}

void erase_cursor() {
  const float y = 107 + 8 * menu_item;
  draw_circle(105, y, 3, 0, 0.8f);
  draw_circle(105, y, 2, 0);
  flood_fill(105, y, 0, 0);
}

void start_menu() {
  running_screen = "menu";
  clear_screen();
  side1_score = 0;
  side2_score = 0;
  match_minutes = 0;
  match_seconds = 0;
  menu_ball_dx = 0;
  menu_ball_dy = 15;
  menu_ball_x_dir = 0;
  menu_ball_y_dir = 0;
  menu_item = 1;
  draw_menu_screen();
  grab_block(2, 37, 14, 49, ball_image);
  fill_box(2, 37, 14, 49, free_colour);
  grab_block(83, 85, 236, 92, menu_top_strip);
  grab_block(83, 141, 236, 148, menu_bottom_strip);
  draw_cursor();
}

// The strips mend the box rings that a ball's margin covered last frame. The
// second ball is the first reflected through (159, 116.5); the images' margins
// paint over where the balls were.
void put_balls() {
  put_block(83, 85, menu_top_strip);
  put_block(83, 141, menu_bottom_strip);
  put_block(153 + menu_ball_dx, 37 + menu_ball_dy, ball_image);
  put_block(153 - menu_ball_dx, 184 - menu_ball_dy, ball_image);
}

// Reads the free space just outside the first ball's image, away from its
// corners, then turns it off whatever it found and moves it two pixels a side.
void bounce_ball() {
  const float x = 153 + menu_ball_dx;
  const float y = 37 + menu_ball_dy;
  menu_probes[0] = read_pixel(x - 2, y + 1);
  menu_probes[1] = read_pixel(x - 2, y + 9);
  menu_probes[2] = read_pixel(x + 2, y - 2);
  menu_probes[3] = read_pixel(x + 10, y - 2);
  menu_probes[4] = read_pixel(x + 15, y + 1);
  menu_probes[5] = read_pixel(x + 15, y + 9);
  menu_probes[6] = read_pixel(x + 2, y + 14);
  menu_probes[7] = read_pixel(x + 10, y + 14);

  // Tested in this order: hit on both sides of an axis, the later test wins.
  if (menu_probes[0] != free_colour || menu_probes[1] != free_colour) menu_ball_x_dir = 0;
  if (menu_probes[2] != free_colour || menu_probes[3] != free_colour) menu_ball_y_dir = 0;
  if (menu_probes[4] != free_colour || menu_probes[5] != free_colour) menu_ball_x_dir = 1;
  if (menu_probes[6] != free_colour || menu_probes[7] != free_colour) menu_ball_y_dir = 1;

  if (menu_ball_x_dir == 0) menu_ball_dx += 2;
  if (menu_ball_x_dir == 1) menu_ball_dx -= 2;
  if (menu_ball_y_dir == 0) menu_ball_dy += 2;
  if (menu_ball_y_dir == 1) menu_ball_dy -= 2;
}

}  // namespace

void run_menu() {
  start_menu();
  while (true) {
    wait_tick();
    put_balls();
    bounce_ball();

    menu_key = poll_key();
    if (menu_key == down_key) {
      erase_cursor();
      menu_item += 1;
      if (menu_item > 3) menu_item = 3;
      draw_cursor();
    } else if (menu_key == up_key) {
      erase_cursor();
      menu_item -= 1;
      if (menu_item < 1) menu_item = 1;
      draw_cursor();
    } else if (menu_key == enter_key) {
      if (menu_item == 1) {
        one_player = 1;
        return;
      }
      if (menu_item == 2) {
        one_player = 0;
        return;
      }
      if (menu_item == 3) end_program();
    }
  }
}
