#include "platform/pacing.h"

namespace platform {

std::uint64_t service_calls = 0;

namespace {

// Idle reads of one kind in a row, with no other service call between them.
struct IdleStreak {
  int length = 0;
  IdleRead kind = IdleRead::tick_clock;
  std::uint64_t calls = 0;
};
IdleStreak idle_streak;

std::uint64_t changes_shown = ~std::uint64_t{0};

}  // namespace

void reset_pacing() {
  idle_streak = {};
  changes_shown = ~std::uint64_t{0};
}

void present_if_changed() {
  if (platform::screen.changes == changes_shown) return;
  changes_shown = platform::screen.changes;
  host().present(platform::screen);
}

void wait_until(TimerCount deadline, bool wake_on_key) {
  present_if_changed();
  host().wait(deadline, wake_on_key);
}

void idle_read(IdleRead kind) {
  host().check_quit();
  const bool continues = idle_streak.length > 0 && idle_streak.kind == kind && idle_streak.calls == service_calls;
  idle_streak = {continues ? idle_streak.length + 1 : 1, kind, service_calls};
  // The second idle read in a row is a loop that waits for a change. Not the
  // first: wait_tick right after wait_tick reads its starting value as an
  // unchanged clock, and that read must not wait.
  // Only a key poll wakes at a key press: a loop on the clock would not take
  // the key, and woken by it again and again it would spin until the tick.
  if (idle_streak.length >= 2) wait_until(next_tick_time(), kind == IdleRead::empty_key_poll);
}

TimerCount time_of_day() { return (host().start_time_of_day() + host().now()) % counts_per_day; }

TimerCount next_tick_time() { return next_tick_after(host().start_time_of_day(), host().now()); }

}  // namespace platform
