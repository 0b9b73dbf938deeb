#include "platform/pacing.h"

namespace platform {

std::uint64_t service_calls = 0;

namespace {

Host* installed_host = nullptr;

struct LastIdleRead {
  bool valid = false;
  IdleRead kind = IdleRead::tick_clock;
  std::uint64_t calls = 0;
};
LastIdleRead last_idle_read;

std::uint64_t changes_shown = ~std::uint64_t{0};

}  // namespace

void install_host(Host* host) {
  installed_host = host;
  last_idle_read = {};
  changes_shown = ~std::uint64_t{0};
}

Host& host() { return *installed_host; }

[[noreturn]] void stop(const char* message) { throw ProgramEnd{1, message}; }

void present_if_changed() {
  if (screen.changes == changes_shown) return;
  changes_shown = screen.changes;
  host().present(screen);
}

void wait_until(TimerCount deadline, bool wake_on_key) {
  present_if_changed();
  host().wait(deadline, wake_on_key);
}

void idle_read(IdleRead kind) {
  host().check_quit();
  const bool repeated =
      last_idle_read.valid && last_idle_read.kind == kind && last_idle_read.calls == service_calls;
  if (repeated) wait_until(next_tick_time(), true);
  last_idle_read = {true, kind, service_calls};
}

TimerCount time_of_day() { return (host().start_time_of_day() + host().now()) % counts_per_day; }

TimerCount next_tick_time() {
  const TimerCount tod = time_of_day();
  TimerCount next = (tod / counts_per_tick + 1) * counts_per_tick;
  if (next > counts_per_day) next = counts_per_day;
  return host().now() + (next - tod);
}

}  // namespace platform
