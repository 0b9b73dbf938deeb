#include "frontend/intro.h"

#include "game/running_screen.h"
#include "game/wait_for_enter.h"
#include "platform/services.h"

namespace {

// How far the fans have grown: 0 at the first step.
float fan_offset = 0;

void draw_banner() {
  fill_box(54, 44, 241, 156, 4);     // outer plate
  fill_box(55, 45, 240, 155, 40);    // banner face
  draw_box(59, 49, 141, 151, 42);    // left panel border
  fill_box(154, 49, 236, 151, 42);   // right panel border
  fill_box(60, 50, 140, 150, 44);    // left panel face
  fill_box(155, 50, 235, 150, 44);   // right panel face
}

// One step of the four fans. Every line in 40 has a twin in 42 one pixel
// nearer the panel's middle, which leaves the triangles edged in 42.
void draw_fan_step() {
  const float s = fan_offset;

  // Left panel, upper fan: the apex moves down from (100,49).
  draw_line(80, 49, 100, 49 + s, 40);
  draw_line(120, 49, 100, 49 + s, 40);
  draw_line(80, 50, 100, 50 + s, 42);
  draw_line(120, 50, 100, 50 + s, 42);

  // Left panel, lower fan: the ends rise from y 151 towards (100,151).
  draw_line(80, 151 - s, 100, 151, 40);
  draw_line(120, 151 - s, 100, 151, 40);
  set_pixel(80, 151 - s, 42);
  set_pixel(120, 152 - s, 42);
  set_pixel(120, 152, 40);
  draw_line(80, 150 - s, 100, 150, 42);
  draw_line(120, 150 - s, 100, 150, 42);

  // Right panel, lower fan: the left panel's upper fan upside down.
  draw_line(175, 151, 195, 151 - s, 40);
  draw_line(215, 151, 195, 151 - s, 40);
  draw_line(175, 150, 195, 150 - s, 42);
  draw_line(215, 150, 195, 150 - s, 42);

  // Right panel, upper fan.
  draw_line(175, 49 + s, 195, 49, 40);
  draw_line(215, 49 + s, 195, 49, 40);
  draw_line(175, 50 + s, 195, 50, 42);
  draw_line(215, 50 + s, 195, 50, 42);
  set_pixel(175, 49 + s, 42);
  set_pixel(215, 48 + s, 42);
  set_pixel(215, 48, 40);
}

}  // namespace

void show_intro() {
  running_screen = "intro";
  set_text_colour(40);
  draw_banner();
  play_music("p5");
  play_music("p64");

  fan_offset = 0;
  for (float step = 1; step <= 50; ++step) {
    draw_fan_step();
    fan_offset += 1;
    play_music("p64");
    if (poll_key() == enter_key) return;
  }

  // Each step prints the whole prefix again, one character longer.
  for (float length = 1; length <= 15; ++length) {
    const Text text = "S O F T W A R E";
    const Text shown = left_part(text, length);
    play_music("p32");
    if (poll_key() == enter_key) return;
    locate_cursor(22, 12);
    print_text(shown, true);
  }

  wait_for_enter();
}
