// The lines of a recording (see script.h), as every recorder writes them:
// the window's file and the page's session alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/timer.h"

namespace platform {

// The header comment (who made it, when) and the start line.
std::string recording_head(const std::string& made_by, const std::string& date, TimerCount start_time_of_day);

// "at T key ..." or, within the tick, "at T+C key ...", each with its newline.
std::string recording_keys_line(std::int64_t tick, std::optional<TimerCount> within_tick,
                                const std::vector<std::string>& keys);
std::string recording_stop_line(std::int64_t tick);  // "at T stop"

}  // namespace platform
