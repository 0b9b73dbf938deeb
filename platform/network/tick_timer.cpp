/*
 * Fires a callback at a steady rate by re-arming one timer against absolute deadlines, so a late
 * callback does not shift the ones after it.
 */
#include "platform/network/tick_timer.h"

#include "platform/timer.h"

namespace platform::network {

using namespace std::chrono_literals;

TickTimer::TickTimer(boost::asio::io_context& io, int per_tick, std::function<void()> on_fire)
    : timer_(io), per_second_(std::int64_t{timer_hz} * per_tick), on_fire_(std::move(on_fire)) {}

void TickTimer::start() {
  next_ = std::chrono::steady_clock::now();
  schedule();
}

void TickTimer::stop() { timer_.cancel(); }

void TickTimer::schedule() {
  // Whole nanoseconds go to the deadline and the rest is carried over: with per_tick 1 and 1193182
  // counts a second, the first step is 54925401 ns and the fraction waits in remainder_.
  remainder_ += 65'536 * 1'000'000'000LL;
  next_ += std::chrono::nanoseconds(remainder_ / per_second_);
  remainder_ %= per_second_;
  timer_.expires_at(next_);
  timer_.async_wait([this, alive = std::weak_ptr<const bool>(alive_)](const boost::system::error_code& error) {
    if (error || alive.expired()) return;
    on_fire_();
    // A clock that fell far behind (a stopped machine) does not make it up.
    if (std::chrono::steady_clock::now() - next_ > 1s) next_ = std::chrono::steady_clock::now();
    schedule();
  });
}

}  // namespace platform::network
