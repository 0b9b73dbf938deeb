// A dead X server ends the program once: one line, status 1, from whichever
// thread meets it first. Xlib's own handler calls exit() on every thread that
// meets it, which prints the message twice and runs the program's
// destructors under the other threads' feet.
#pragma once

namespace platform::sdl {

// Call once SDL has opened the display.
void end_once_when_the_x_server_goes();

}  // namespace platform::sdl
