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

#include "platform/script/stepped_host.h"

namespace platform {

class HeadlessHost final : public SteppedHost {
 public:
  explicit HeadlessHost(TimerCount start_time_of_day) : SteppedHost(start_time_of_day) {}

  // Runs at every tick reached, with its number, before the game sees it.
  std::function<void(std::int64_t tick)> on_tick;

  // In a wait a key may end, before `until`: presses keys and gives their
  // moment, or gives nothing (see SteppedHost::hand_over_keys).
  std::function<std::optional<TimerCount>(TimerCount until)> on_key_wait;

 private:
  void reach_tick(std::int64_t tick) override {
    if (on_tick) on_tick(tick);
  }
  std::optional<TimerCount> hand_over_keys(TimerCount until) override {
    return on_key_wait ? on_key_wait(until) : std::nullopt;
  }
};

}  // namespace platform
