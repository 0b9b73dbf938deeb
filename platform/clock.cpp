// The tick clock and the time of day, both read from the host's timer.
#include <cstdio>

#include "platform/pacing.h"
#include "platform/services.h"

namespace {

using platform::TimerCount;

std::int64_t current_tick() { return platform::time_of_day() / platform::counts_per_tick; }

// Hundredths of a second since midnight at the start of a tick.
std::int64_t hundredths_at(std::int64_t tick) {
  return tick * platform::counts_per_tick * 100 / platform::timer_hz;
}

// The tick that tick_seconds found last; an unchanged one is an idle read.
std::int64_t last_tick_read = -1;

}  // namespace

void platform::reset_tick_clock() { last_tick_read = -1; }

float tick_seconds() {
  std::int64_t tick = current_tick();
  if (tick == last_tick_read) {
    platform::idle_read(platform::IdleRead::tick_clock);
    tick = current_tick();
  }
  if (tick != last_tick_read) platform::count_call();  // a new tick ends any idle streak
  last_tick_read = tick;
  return static_cast<float>(hundredths_at(tick)) / 100.0f;
}

Text time_of_day_text() {
  platform::count_call();
  const std::int64_t seconds = (hundredths_at(current_tick()) + 50) / 100 % 86'400;
  // The match reads it twice a tick: each second's text is made once.
  static std::int64_t made_for = -1;
  static char text[16];
  if (seconds != made_for) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    made_for = seconds;
  }
  return text;
}
