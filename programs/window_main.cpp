// turfwick: the game in a window (see platform/sdl/window_runner.h).
#include "frontend/main_program.h"
#include "platform/sdl/window_runner.h"

int main(int argc, char** argv) { return platform::sdl::window_main(argc, argv, main_program, TURFWICK_VERSION); }
