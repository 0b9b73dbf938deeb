// turfwick-headless: the game on a virtual clock, driven by a script.
//
//   turfwick-headless [--start HH:MM:SS.CC] [--max-ticks N]
//                     [--sound-log FILE] [--wav FILE] SCRIPT
//   turfwick-headless --room     (a network room's game: platform/headless/room.h)
//   turfwick-headless --help | --version
//
// Exit status: 0 when the game ends the program or at 'stop' (and after
// --help or --version); 1 on a stop of
// the services or a file that cannot be written; 2 for a bad command line or
// script or an output file it may not write (nothing is run); 3 when
// --max-ticks is passed.
#pragma once

#include "platform/game.h"

namespace platform {

int run_headless(int argc, char** argv, const Game& game);

}  // namespace platform
