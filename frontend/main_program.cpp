#include "frontend/main_program.h"

#include "frontend/intro.h"
#include "frontend/menu.h"
#include "frontend/palette_setup.h"
#include "frontend/title.h"
#include "match/frame.h"
#include "platform/services.h"

void main_program() {
  set_screen_mode();
  set_palette_colours();
  show_intro();
  show_title();
  // Seeded once, when the title is left: every later match draws on.
  seed_random(tick_seconds());
  // A match always comes back to the menu's first step; QUIT ends the program there.
  while (true) {
    run_menu();
    play_match();
  }
}
