// The match screen's fixed picture. The moves are decided by reading these
// pixels back, so every coordinate, colour and the drawing order are rules:
// a later shape overwrites an earlier one where they meet.
#include "match/pitch.h"

#include "platform/services.h"

namespace {

// Ground, grid lines through the grid points, and the goal-mouth grid.
void draw_grid() {
  fill_box(5, 5, 195, 195, 203);
  for (int k = 0; k <= 160; k += 10) draw_line(10, 20 + k, 190, 20 + k, 191);
  for (int k = 0; k <= 180; k += 10) draw_line(10 + k, 20, 10 + k, 180, 191);
  for (int k = 0; k <= 40; k += 10) draw_line(80 + k, 10, 80 + k, 20, 191);
  for (int k = 0; k <= 40; k += 10) draw_line(80 + k, 180, 80 + k, 190, 191);
}

// The white lines, the goal mouths opened again (their posts stay white), and
// the surround filled up to them.
void draw_white_lines() {
  draw_box(5, 5, 195, 195, 15);
  draw_box(10, 20, 190, 180, 15);
  draw_box(80, 10, 120, 20, 15);
  draw_box(80, 180, 120, 190, 15);
  draw_line(81, 20, 119, 20, 191);
  draw_line(81, 180, 119, 180, 191);
  flood_fill(19, 19, 2, 15);
}

// Two rings inside each cell's grid lines: what the turn rule's probes read
// on the diagonals (120) as against along the grid (191).
void draw_cell(int left, int top) {
  draw_box(left, top, left + 8, top + 8, 202);
  draw_box(left + 1, top + 1, left + 7, top + 7, 120);
}

void draw_cells() {
  for (int j = 0; j <= 150; j += 10)
    for (int i = 0; i <= 170; i += 10) draw_cell(11 + i, 21 + j);
  for (int i = 0; i <= 30; i += 10) {
    draw_cell(81 + i, 11);
    draw_cell(81 + i, 181);
  }
}

// A banner on rows top..top+3 behind a goal, in the colours of the side that
// defends it: outer ring, middle ring, centre.
void draw_banner(int top, int outer, int middle, int centre) {
  const int bottom = top + 3;
  draw_box(75, top, 125, bottom, 205);
  draw_box(76, top, 124, bottom, 204);
  draw_box(77, top, 123, bottom, 203);
  draw_box(78, top, 122, bottom, 202);
  draw_box(79, top, 121, bottom, 201);
  draw_box(80, top, 120, bottom, 208);
  fill_box(81, top, 119, bottom, 0);
  fill_box(82, top + 1, 118, top + 2, outer);
  fill_box(83, top + 1, 117, top + 2, middle);
  fill_box(84, top + 1, 116, top + 2, centre);
}

// P1 to P4: the frames of panel and badge window, the stud plate and the
// display strip.
void draw_panel() {
  draw_box(287, 86, 319, 114, 22);
  draw_line(289, 88, 317, 88, 22);
  draw_box(209, 59, 289, 142, 22);
  draw_box(210, 60, 288, 141, 25);
  draw_box(211, 61, 287, 140, 22);
  draw_box(288, 87, 318, 113, 25);
  draw_line(289, 86, 319, 86, 28);
  draw_line(289, 112, 317, 112, 28);
  draw_line(317, 89, 317, 112, 28);
  draw_line(211, 140, 287, 140, 28);
  draw_line(287, 62, 287, 140, 28);
  draw_line(209, 59, 289, 59, 28);
  draw_line(209, 59, 209, 141, 28);

  for (int j = 0; j <= 72; j += 3)
    for (int i = 0; i <= 71; i += 3) {
      fill_box(214 + i, 64 + j, 215 + i, 65 + j, 104);
      set_pixel(214 + i, 64 + j, 103);
      set_pixel(215 + i, 65 + j, 105);
    }

  draw_line(213, 91, 285, 91, 0);
  draw_line(211, 92, 286, 92, 28);
  draw_line(211, 93, 287, 93, 25);
  draw_line(212, 94, 287, 94, 22);
  draw_line(211, 107, 286, 107, 28);
  draw_line(211, 108, 287, 108, 25);
  draw_line(212, 109, 287, 109, 22);
  draw_line(213, 110, 285, 110, 0);
  fill_box(213, 95, 285, 106, 0);
}

void draw_pitch_frame() {
  draw_box(1, 1, 199, 199, 22);
  draw_line(1, 1, 199, 1, 28);
  draw_line(1, 1, 1, 198, 28);
  draw_box(2, 2, 198, 198, 25);
  draw_box(3, 3, 197, 197, 22);
  draw_line(197, 4, 197, 197, 28);
  draw_line(3, 197, 197, 197, 28);
}

// The bevelled bars from the pitch frame to the panel; their middle lines end
// on the panel frame and set its joints to 25.
void draw_connectors() {
  draw_line(199, 29, 251, 29, 28);
  draw_line(199, 30, 250, 30, 25);
  draw_line(199, 31, 250, 31, 22);
  draw_line(199, 172, 250, 172, 28);
  draw_line(198, 173, 250, 173, 25);
  draw_line(199, 174, 251, 174, 22);

  draw_line(249, 32, 249, 59, 28);
  draw_line(250, 30, 250, 60, 25);
  draw_line(251, 30, 251, 58, 22);
  draw_line(249, 172, 249, 143, 28);
  draw_line(250, 172, 250, 142, 25);
  draw_line(251, 173, 251, 142, 22);
}

// Both badges have one geometry, so the second covers the first completely.
void draw_badge(int outer, int middle, int centre) {
  draw_circle(303, 100, 9, outer, 0.7f);
  draw_circle(303, 100, 8, middle);
  draw_circle(303, 100, 7, centre);
  flood_fill(303, 100, centre);
}

}  // namespace

void draw_pitch() {
  draw_grid();
  draw_white_lines();
  draw_cells();
  draw_banner(6, 102, 101, 44);
  draw_banner(191, 126, 54, 53);
  draw_panel();
  draw_pitch_frame();
  draw_connectors();
}

void redraw_panel() {
  draw_panel();
  set_pixel(250, 59, 25);
  set_pixel(250, 142, 25);
}

void draw_side1_badge() { draw_badge(102, 101, 44); }
void draw_side2_badge() { draw_badge(126, 54, 53); }
