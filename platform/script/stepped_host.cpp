/*
 * Moves now_ towards the deadline, stopping at each tick on the way.
 */
#include "platform/script/stepped_host.h"

#include <algorithm>

namespace platform {

void SteppedHost::wait(TimerCount deadline, bool wake_on_key) {
  while (now_ < deadline) {
    const TimerCount tick = next_tick_after(start_time_of_day_, now_);
    const TimerCount until = std::min(tick, deadline);
    if (wake_on_key) {
      if (const auto moment = hand_over_keys(until)) {
        now_ = std::max(now_, *moment);
        return;
      }
    }
    pass_until(until);
    now_ = until;
    // A deadline short of the tick ends the wait; one exactly on it still reaches the tick.
    if (until < tick) return;
    ++ticks_;
    tick_moment_ = now_;
    reach_tick(ticks_);
    if (wake_on_key && !keys_.empty()) return;
  }
}

}  // namespace platform
