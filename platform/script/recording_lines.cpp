/*
 * Builds the text of a recording's lines, newline included, in the form that parse_script reads
 * back.
 */
#include "platform/script/recording_lines.h"

#include "platform/script/script.h"

namespace platform {

std::string recording_head(const std::string& made_by, const std::string& date, TimerCount start_time_of_day) {
  return "# Recorded by " + made_by + " on " + date +
         ".\n# Replay it with: turfwick-headless FILE, or turfwick --replay FILE\nstart " +
         time_of_day_text(start_time_of_day) + "\n";
}

// Tick 12 with 300 counts and the Enter key gives "at 12+300 key enter"; without counts it is "at
// 12 key enter". `keys` must hold at least one key, since parse_script refuses a bare 'key'.
std::string recording_keys_line(std::int64_t tick, std::optional<TimerCount> within_tick,
                                const std::vector<std::string>& keys) {
  std::string line = "at ";
  line.append(std::to_string(tick));
  if (within_tick) line.append("+").append(std::to_string(*within_tick));
  line.append(" key");
  for (const auto& key : keys) line.append(" ").append(name_of_key(key));
  return line.append("\n");
}

std::string recording_stop_line(std::int64_t tick) { return "at " + std::to_string(tick) + " stop\n"; }

}  // namespace platform
