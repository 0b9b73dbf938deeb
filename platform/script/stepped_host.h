// A host whose time moves only while the game waits, tick by tick, and whose
// key presses reach the game only at moments a script can name:
//
//   - as a tick is reached ("at T"), before the game sees it;
//   - in a wait that a key may end, C timer counts after the last tick
//     ("at T+C"): then the wait ends there.
//
// The game does the same at the same moments whoever drives it, so a run is
// fixed by its start time and these moments. The headless runner steps it on
// a virtual clock; the window steps it on the host's clock when it records or
// replays a session, and a recording names every moment the game saw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/key_queue.h"

namespace platform {

class SteppedHost : public Host {
 public:
  explicit SteppedHost(TimerCount start_time_of_day) : start_time_of_day_(start_time_of_day) {}

  TimerCount now() override { return now_; }
  TimerCount start_time_of_day() override { return start_time_of_day_; }
  void wait(TimerCount deadline, bool wake_on_key) override;
  std::optional<std::string> take_key() override { return keys_.pop(); }
  void present(const Screen&) override {}

  // Adds a key press to the game's queue, now; false when the queue refused
  // it (see KeyQueue) and the press was lost.
  bool press(std::string key, bool repeat = false) { return keys_.push(std::move(key), repeat); }
  // Whether a press waits in the game's queue, not yet taken.
  bool keys_waiting() const { return !keys_.empty(); }

  // Ticks of the clock reached since the start (the start is tick 0).
  std::int64_t ticks() const { return ticks_; }
  // Timer counts since the last tick was reached (since the start in tick 0).
  TimerCount since_tick() const { return now_ - tick_moment_; }

 protected:
  // Tick `tick` has been reached: the backend's part, before the game sees it.
  virtual void reach_tick(std::int64_t tick) = 0;

  // In a wait that a key may end, before `until` (the next tick or the
  // wait's deadline): the backend may hand keys over at a moment from now()
  // up to, not including, `until`. It returns that moment after pressing
  // them, or nothing when it has none before `until`.
  virtual std::optional<TimerCount> hand_over_keys(TimerCount until) = 0;

  // Lets the backend's own time come to `until` (a virtual clock is there
  // at once).
  virtual void pass_until(TimerCount) {}

 private:
  const TimerCount start_time_of_day_;
  TimerCount now_ = 0;
  TimerCount tick_moment_ = 0;
  std::int64_t ticks_ = 0;
  KeyQueue keys_;
};

}  // namespace platform
