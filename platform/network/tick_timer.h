// A room's clock: a callback at every tick of the 18.2 Hz timer, tick n at
// exactly n * 65536 / 1193182 s after the start, whatever the loop's delays.
// Each room keeps its own, so the rooms' ticks fall at their own moments of
// the tick and the server's work spreads over it instead of coming at once.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform::network {

class TickTimer {
 public:
  // `speed` ticks come in the time of one (a test hook; 1 is real time).
  TickTimer(boost::asio::io_context& io, int speed, std::function<void()> on_tick);
  void start();
  void stop();

 private:
  void schedule();

  boost::asio::steady_timer timer_;
  std::int64_t per_tick_;
  std::function<void()> on_tick_;
  std::chrono::steady_clock::time_point next_;
  std::int64_t remainder_ = 0;
};

}  // namespace platform::network
