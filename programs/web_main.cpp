// turfwick.js: the game on a web page (see platform/web/page_runner.h).
#include "frontend/main_program.h"
#include "platform/web/page_runner.h"

int main() { return platform::web::run_page(main_program); }
