// turfwick.js: the game on a web page (see platform/web/page_runner.h).
#include "frontend/main_program.h"
#include "platform/web/page_runner.h"
#include "programs/game_state_json.h"

int main() { return platform::web::run_page(main_program, game_state_json); }
