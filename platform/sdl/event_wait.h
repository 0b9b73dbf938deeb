// How the window's thread waits for its events, and how other threads wake
// it. SDL's own wait, on X11, wakes a waiting thread for each event another
// thread pushes by sending a message through the X server and back: two
// processes woken and a round trip for every frame the game hands over. On
// X11 the window's thread therefore waits itself, on the X connection and on
// a wake-up descriptor of its own, which a push only has to write to. On
// other video drivers SDL's own wait does it all.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>

#include "platform/sdl/x11_state.h"

namespace platform::sdl {

class EventWait {
 public:
  // Waits on the X connection, or with nothing, SDL's own way.
  explicit EventWait(std::optional<XConnection> x_connection);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // Any thread: puts the event in SDL's queue and wakes the waiting thread.
  // False when SDL's queue refused it.
  bool push(SDL_Event& event);

  // The window's thread, as SDL_WaitEvent: the next event; false on an error
  // (SDL_GetError tells it).
  bool wait(SDL_Event& event);
  // The next event, or false once the time has come.
  bool wait_until(std::chrono::steady_clock::time_point until, SDL_Event& event);
  // An event already taken from the display by the last wait, without
  // looking for more: what a wait found at once is handled together.
  bool next_waiting(SDL_Event& event);

 private:
  // The wait of its own, on the X connection and the wake-up descriptor.
  bool wait_on_x(std::optional<std::chrono::steady_clock::time_point> until, SDL_Event& event);

  const std::optional<XConnection> x_connection_;
  int wake_ = -1;  // -1: SDL's own wait
  // Something may have come since SDL last pumped its events.
  bool woken_ = true;
};

}  // namespace platform::sdl
