// turfwick: the game in a window, on the host's clock.
//
// The main thread runs SDL's event loop: the window, key presses, closing.
// A second thread runs the game. They meet only in the RealHost (key queue,
// quit request, the presented frame).
//
// With --record or --replay the game runs on a stepped host instead
// (stepped_window_host.h).
//
// Exit status: 0 when the game ends the program, or when the window is closed
// or the program gets SIGINT or SIGTERM (from any screen, at once); 1 on a stop
// of the services (the message goes to standard error and shows in the window
// for a moment), when no window can be opened, when the X connection is lost,
// and when the X server or the sound device keeps the end from coming in
// order within a moment (one line on standard error says which).
#pragma once

#include "platform/game.h"
#include "platform/sdl/command_line.h"

namespace platform::sdl {

// The program's entry: reads the command line (see command_line.h), then
// runs the game.
int run_window(int argc, char** argv, const Game& game);

// The game in a window, with the command line already read.
int play_in_window(const Game& game, const WindowOptions& options);

}  // namespace platform::sdl
