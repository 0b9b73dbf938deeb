// turfwick.js: the game on a web page (see platform/web/page_runner.h).
#include "platform/web/page_runner.h"
#include "programs/turfwick_game.h"

int main(int argc, char** argv) { return platform::web::run_page(argc, argv, turfwick_game); }
