// turfwick: the game in a window (see platform/sdl/window_runner.h).
#include "platform/sdl/window_runner.h"
#include "programs/turfwick_game.h"

int main(int argc, char** argv) { return platform::sdl::run_window(argc, argv, turfwick_game); }
