#include "platform/sdl/event_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform::sdl {

namespace {

using std::chrono::steady_clock;

// SDL reads controllers and hears one plugged in only when it pumps its
// events; its own wait pumps every 3 s with controllers heard, and every
// millisecond while one is attached. So does this one.
constexpr int hotplug_interval_ms = 3000;
constexpr int controller_interval_ms = 1;

// How long a wait may last before SDL must pump again; -1: no end.
int pump_interval() {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return -1;
  return SDL_NumJoysticks() > 0 ? controller_interval_ms : hotplug_interval_ms;
}

// Milliseconds left until the moment, rounded up.
long long milliseconds_until(steady_clock::time_point until) {
  return std::chrono::ceil<std::chrono::milliseconds>(until - steady_clock::now()).count();
}

bool take_event(SDL_Event& event) { return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1; }

}  // namespace

EventWait::EventWait(std::optional<XConnection> x_connection) : x_connection_(x_connection) {
  // Without a wake-up descriptor SDL's own wait still works, at its cost.
  if (x_connection_) wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

EventWait::~EventWait() {
  if (wake_ >= 0) close(wake_);
}

bool EventWait::push(SDL_Event& event) {
  if (SDL_PushEvent(&event) != 1) return false;
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    // It fails only on a counter near 2^64, which wakes the thread anyway.
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
  }
  return true;
}

bool EventWait::wait(SDL_Event& event) {
  if (wake_ < 0) return SDL_WaitEvent(&event) == 1;
  return wait_on_x(std::nullopt, event);
}

bool EventWait::wait_until(steady_clock::time_point until, SDL_Event& event) {
  if (wake_ < 0) {
    const long long left = milliseconds_until(until);
    return left > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(left)) == 1;
  }
  return wait_on_x(until, event);
}

bool EventWait::next_waiting(SDL_Event& event) {
  if (wake_ < 0) return SDL_PollEvent(&event) == 1;
  return take_event(event);
}

bool EventWait::wait_on_x(std::optional<steady_clock::time_point> until, SDL_Event& event) {
  for (;;) {
    long long left = -1;
    if (until) {
      left = milliseconds_until(*until);
      if (left <= 0) return false;
    }
    // A pump takes in everything the X connection holds, also what Xlib read
    // while the window drew; after it only new events make the connection
    // readable. Since the last pump the window has only handled events and
    // drawn: unless the connection holds events now, a pump would find none.
    if (woken_ || x_connection_->events_waiting()) {
      SDL_PumpEvents();
      woken_ = false;
    }
    if (take_event(event)) return true;
    const int interval = pump_interval();
    if (interval >= 0 && (left < 0 || interval < left)) left = interval;
    pollfd sources[] = {{x_connection_->descriptor(), POLLIN, 0}, {wake_, POLLIN, 0}};
    if (poll(sources, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
      SDL_SetError("cannot wait for the window's events: %s", std::strerror(errno));
      return false;
    }
    woken_ = true;
    if (sources[1].revents & POLLIN) {
      std::uint64_t wakes = 0;
      [[maybe_unused]] const ssize_t taken = read(wake_, &wakes, sizeof wakes);
    }
  }
}

}  // namespace platform::sdl
