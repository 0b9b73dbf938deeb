// turfwick: the game in a window (see platform/sdl/window_runner.h).
#include "frontend/main_program.h"
#include "platform/sdl/window_runner.h"

int main() { return platform::sdl::run_window(main_program); }
