// The virtual clock: time moves only while the game waits, tick by tick.
#include "platform/headless/headless_host.h"

namespace platform {

HeadlessHost::HeadlessHost(TimerCount start_time_of_day) : start_time_of_day_(start_time_of_day) {}

// Steps from one clock tick to the next, so on_tick runs once for each tick passed, one that falls
// on the deadline included; a deadline at or before now_ returns at once.
void HeadlessHost::wait(TimerCount deadline, bool wake_on_key) {
  while (now_ < deadline) {
    const TimerCount tick = next_tick_after(start_time_of_day_, now_);
    if (tick > deadline) {
      now_ = deadline;
      return;
    }
    now_ = tick;
    ++ticks_;
    if (on_tick) on_tick(ticks_);
    // Looked at after on_tick, since that callback may be what pressed the key; the wait then ends
    // early, at this tick's moment.
    if (wake_on_key && !keys_.empty()) return;
  }
}

std::optional<TimerCount> parse_time_of_day(const std::string& text) {
  // Digits at fixed places: HH:MM:SS or HH:MM:SS.CC.
  const std::string shape = text.size() == 8 ? "dd:dd:dd" : "dd:dd:dd.dd";
  if (text.size() != shape.size()) return std::nullopt;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  auto field = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int hours = field(0), minutes = field(3), seconds = field(6);
  const int hundredths = text.size() == 11 ? field(9) : 0;
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  const std::int64_t total = ((hours * 60LL + minutes) * 60 + seconds) * 100 + hundredths;
  // Multiplies before it divides, to lose no more than the last fraction: 01:02:03.50 is 372350
  // hundredths here, and the count is rounded down.
  return total * timer_hz / 100;
}

}  // namespace platform
