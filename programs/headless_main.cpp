// turfwick-headless: the same game as turfwick, on a virtual clock and driven
// by a script (see platform/headless/runner.h).
#include "platform/headless/runner.h"
#include "programs/turfwick_game.h"

int main(int argc, char** argv) { return platform::run_headless(argc, argv, turfwick_game); }
