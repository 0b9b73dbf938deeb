// The game on a web page: runs the game on the page's thread under a
// PageHost, with the page's keys, and tells the page how it ended: QUIT
// leaves a black canvas and a line saying the game has ended; a stop of the
// services ("Illegal function call", ...) shows its message on the page and
// in the console.
#pragma once

#include "platform/game.h"

namespace platform::web {

// The page's title is the game's name; its state dump serves the page's
// tests and figures. The page takes no arguments.
int run_page(int argc, char** argv, const Game& game);

}  // namespace platform::web
