/*
 * Runs the game's clock in real time, less the time spent paused. The game's side reads now() and
 * sleeps in wait(), while press, set_paused and request_quit change the state and wake the sleeper
 * through one condition variable. Quitting reaches the game as a ProgramEnd thrown from wait() or
 * check_quit().
 */
#include "platform/sdl/real_host.h"

#include <algorithm>

namespace platform::sdl {

namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

constexpr std::int64_t ns_per_second = 1'000'000'000;

}  // namespace

TimerCount time_of_day_now() {
  const auto since_epoch = system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  localtime_r(&whole, &local);
  return time_of_day_counts(local, std::chrono::duration_cast<nanoseconds>(since_epoch - seconds));
}

// Whole seconds and the rest apart, so that nothing overflows in a long run.
TimerCount counts_in(nanoseconds elapsed) {
  const std::int64_t ns = elapsed.count();
  return ns / ns_per_second * timer_hz + ns % ns_per_second * timer_hz / ns_per_second;
}

nanoseconds time_of_counts(TimerCount counts) {
  const std::int64_t rest = counts % timer_hz;
  // Rounds up where counts_in rounds down, so a wait that lasts this long never ends with the
  // clock still short of its deadline.
  return nanoseconds(counts / timer_hz * ns_per_second + (rest * ns_per_second + timer_hz - 1) / timer_hz);
}

TimerCount time_of_day_counts(const std::tm& local, nanoseconds subsecond) {
  // A leap second (tm_sec 60) counts as the last moment of its minute.
  const int seconds = std::min(local.tm_sec, 59);
  const TimerCount whole = (local.tm_hour * 3600LL + local.tm_min * 60LL + seconds) * timer_hz;
  return whole + counts_in(subsecond);
}

RealHost::RealHost() : start_(steady_clock::now()), start_time_of_day_(time_of_day_now()) {}

nanoseconds RealHost::game_elapsed(steady_clock::time_point at) const {
  // Call with the lock held. During a pause the time stands at paused_at_. Paused from second 5 to
  // 8, second 10 of real time is second 7 of the game.
  return (paused_ ? paused_at_ : at) - start_ - paused_total_;
}

TimerCount RealHost::now() {
  const auto at = steady_clock::now();
  std::lock_guard lock(wake_mutex_);
  return counts_in(game_elapsed(at));
}

void RealHost::wait(TimerCount deadline, bool wake_on_key) {
  const nanoseconds until = time_of_counts(deadline);
  std::unique_lock lock(wake_mutex_);
  for (;;) {
    if (quit_) throw ProgramEnd{0, {}};
    // Tested before the pause, so a key ends such a wait even while paused.
    if (wake_on_key && !keys_.empty()) return;
    if (paused_) {
      // Has no time limit, as game time stands still; a key, a quit or the end of the pause wakes
      // it.
      wake_.wait(lock);
      continue;
    }
    // Worked out anew on each pass, because a pause during the sleep moves the real deadline back.
    const auto real_until = start_ + paused_total_ + until;
    if (steady_clock::now() >= real_until) return;
    wake_.wait_until(lock, real_until);
  }
}

void RealHost::set_paused(bool paused) {
  {
    std::lock_guard lock(wake_mutex_);
    // A repeated pause must not move paused_at_, or the time already paused would count as played.
    if (paused == paused_) return;
    const auto at = steady_clock::now();
    if (paused) {
      paused_at_ = at;
    } else {
      paused_total_ += at - paused_at_;
    }
    paused_ = paused;
  }
  wake_.notify_all();
}

void RealHost::check_quit() {
  if (quit_) throw ProgramEnd{0, {}};
}

void RealHost::press(std::string key, bool repeat) {
  if (!keys_.push(std::move(key), repeat)) return;
  // Taking the lock orders the push before a waiter's look at the queue.
  { std::lock_guard lock(wake_mutex_); }
  wake_.notify_all();
}

void RealHost::request_quit() {
  {
    // Under the lock, so the flag cannot change between a waiter's test and its sleep, which would
    // lose the wake-up.
    std::lock_guard lock(wake_mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

}  // namespace platform::sdl
