/*
 * Asks Xlib directly about an SDL window, through the display SDL itself opened. Each public
 * function that is given a window first unwraps it to its display and window id, and returns
 * nothing when SDL runs on another video driver. The window manager questions then read a
 * property, from the root window or the window itself; XConnection only borrows the display
 * pointer.
 */
#include "platform/sdl/x11_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::sdl {

namespace {

struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

std::optional<X11Window> x11_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return X11Window{info.info.x11.display, info.info.x11.window};
}

// The atoms of a property of type ATOM or WINDOW, or nothing.
template <typename Each>
bool for_each_value(Display* display, ::Window window, const char* property, Atom type, Each each) {
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, property, False);
  if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual_type, &format, &count, &left, &data) !=
          Success ||
      !data) {
    return false;
  }
  const bool found = actual_type == type && format == 32;
  if (found) {
    // Xlib hands over format 32 items as longs, even where a long has 64 bits.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) each(values[i]);
  }
  XFree(data);
  return found;
}

}  // namespace

std::optional<bool> window_manager_runs(SDL_Window* window) {
  const auto x11 = x11_window(window);
  if (!x11) return std::nullopt;
  // An EWMH window manager names its check window on the root window.
  return for_each_value(x11->display, DefaultRootWindow(x11->display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                        [](unsigned long) {});
}

std::optional<bool> window_manager_fullscreen(SDL_Window* window) {
  const auto x11 = x11_window(window);
  if (!x11) return std::nullopt;
  const Atom fullscreen = XInternAtom(x11->display, "_NET_WM_STATE_FULLSCREEN", False);
  bool found = false;
  for_each_value(x11->display, x11->window, "_NET_WM_STATE", XA_ATOM,
                 [&](unsigned long atom) { found = found || atom == fullscreen; });
  // A missing property gives false; nothing is kept for other video drivers.
  return found;
}

std::optional<XConnection> XConnection::of(SDL_Window* window) {
  const auto x11 = x11_window(window);
  if (!x11) return std::nullopt;
  return XConnection(x11->display);
}

int XConnection::descriptor() const { return ConnectionNumber(display_); }

// XPending also counts events already read into Xlib's queue, which a wait on the descriptor alone
// would miss.
bool XConnection::events_waiting() const { return XPending(display_) > 0; }

}  // namespace platform::sdl
