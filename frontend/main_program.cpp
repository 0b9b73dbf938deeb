// Placeholder until the front end lands: the screen mode, then Enter ends.
#include "frontend/main_program.h"

#include "platform/services.h"

void main_program() {
  set_screen_mode();
  while (poll_key() != "\r") {
  }
  end_program();
}
