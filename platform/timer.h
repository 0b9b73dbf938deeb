// Time as the game's platform counts it: ticks of the 1,193,182 Hz timer
// ("timer counts"). A clock tick is 65536 of them and a sound player tick
// 2048, so both are exact.
#pragma once

#include <cstdint>

namespace platform {

using TimerCount = std::int64_t;

constexpr TimerCount timer_hz = 1'193'182;
constexpr TimerCount counts_per_tick = 65'536;
constexpr TimerCount counts_per_player_tick = 2'048;
constexpr TimerCount counts_per_day = 86'400 * timer_hz;

// The moment, in timer counts since the start, of the first tick of the clock
// after `now` for a program started at `start_time_of_day` (counts since
// midnight). The clock restarts at midnight, so a tick also falls there.
constexpr TimerCount next_tick_after(TimerCount start_time_of_day, TimerCount now) {
  const TimerCount time_of_day = (start_time_of_day + now) % counts_per_day;
  TimerCount next = (time_of_day / counts_per_tick + 1) * counts_per_tick;
  if (next > counts_per_day) next = counts_per_day;
  return now + (next - time_of_day);
}

}  // namespace platform
