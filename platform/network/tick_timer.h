// The rooms' clock: a callback `per_tick` times in each tick of the 18.2 Hz
// timer, the n-th exactly n * 65536 / 1193182 / per_tick s after the start,
// whatever the loop's delays.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::network {

class TickTimer {
 public:
  TickTimer(boost::asio::io_context& io, int per_tick, std::function<void()> on_fire);
  void start();
  void stop();

 private:
  void schedule();

  boost::asio::steady_timer timer_;
  std::int64_t per_second_;  // in counts of the timer's clock
  std::function<void()> on_fire_;
  std::chrono::steady_clock::time_point next_;
  std::int64_t remainder_ = 0;
  // A wait that had already come due when the timer went stays queued; it
  // finds this gone and touches nothing.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace platform::network
