// The headless backend: a virtual clock that runs only while the game waits,
// a key queue filled by whoever drives it, and no window.
//
// The game runs as fast as it can; every wait jumps virtual time forward tick
// by tick, and at each tick reached, on_tick runs before the game sees it.
// Same inputs, same run, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/key_queue.h"

namespace platform {

class HeadlessHost final : public Host {
 public:
  explicit HeadlessHost(TimerCount start_time_of_day);

  TimerCount now() override { return now_; }
  TimerCount start_time_of_day() override { return start_time_of_day_; }
  void wait(TimerCount deadline, bool wake_on_key) override;
  std::optional<std::string> take_key() override { return keys_.pop(); }
  void present(const Screen&) override {}

  // Adds a key press to the queue, as if typed now; false when the queue was
  // full and the press was lost.
  bool press(std::string key) { return keys_.push(std::move(key)); }

  // Ticks of the clock reached since the start (the start is tick 0).
  std::int64_t ticks() const { return ticks_; }

  // Runs at every tick reached, with its number, before the game sees it.
  std::function<void(std::int64_t tick)> on_tick;

 private:
  TimerCount start_time_of_day_;
  TimerCount now_ = 0;
  std::int64_t ticks_ = 0;
  KeyQueue keys_;
};

// Parses "HH:MM:SS" or "HH:MM:SS.CC" into timer counts since midnight.
std::optional<TimerCount> parse_time_of_day(const std::string& text);

}  // namespace platform
