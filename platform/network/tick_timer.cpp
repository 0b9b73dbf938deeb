#include "platform/network/tick_timer.h"

#include "platform/timer.h"

namespace platform::network {

using namespace std::chrono_literals;

TickTimer::TickTimer(boost::asio::io_context& io, int speed, std::function<void()> on_tick)
    : timer_(io), per_tick_(std::int64_t{timer_hz} * speed), on_tick_(std::move(on_tick)) {}

void TickTimer::start() {
  next_ = std::chrono::steady_clock::now();
  schedule();
}

void TickTimer::stop() { timer_.cancel(); }

void TickTimer::schedule() {
  remainder_ += 65'536 * 1'000'000'000LL;
  next_ += std::chrono::nanoseconds(remainder_ / per_tick_);
  remainder_ %= per_tick_;
  timer_.expires_at(next_);
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    on_tick_();
    // A clock that fell far behind (a stopped machine) does not make it up.
    if (std::chrono::steady_clock::now() - next_ > 1s) next_ = std::chrono::steady_clock::now();
    schedule();
  });
}

}  // namespace platform::network
