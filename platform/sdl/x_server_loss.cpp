#include "platform/sdl/x_server_loss.h"

#include <X11/Xlib.h>

#include "platform/sdl/end_watchdog.h"

namespace platform::sdl {

namespace {

// Xlib ends the program itself should this return.
int end_on_lost_connection(Display*) { end_now("the connection to the X server was lost"); }

}  // namespace

// SDL loads the same libX11 this program links, so the handler is Xlib's one
// for SDL's connections too.
void end_once_when_the_x_server_goes() { XSetIOErrorHandler(end_on_lost_connection); }

}  // namespace platform::sdl
