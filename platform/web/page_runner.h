// The game on a web page: runs the game on the page's thread under a
// PageHost, with the page's keys, and tells the page how it ended: QUIT
// leaves a black canvas and a line saying the game has ended; a stop of the
// services ("Illegal function call", ...) shows its message on the page and
// in the console.
#pragma once

#include <string>

namespace platform::web {

// state_json gives the game's variables, for the page's tests and figures.
int run_page(void (*main_program)(), std::string (*state_json)());

}  // namespace platform::web
