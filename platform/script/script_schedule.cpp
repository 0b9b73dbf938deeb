/*
 * Hands out each command once, in order, by moving next_ forward. The pointers lead into the
 * caller's vector, which must outlive the schedule and stay unchanged.
 */
#include "platform/script/script_schedule.h"

namespace platform {

std::vector<const ScriptCommand*> ScriptSchedule::due_at_tick(std::int64_t tick) {
  std::vector<const ScriptCommand*> due;
  for (; next_ < commands_.size(); ++next_) {
    const ScriptCommand& command = commands_[next_];
    // With 5+300, 7 and 7+10 waiting, tick 7 takes the first two and leaves 7+10 to keys_within.
    if (command.tick > tick || (command.tick == tick && command.within_tick)) break;
    due.push_back(&command);
  }
  return due;
}

const ScriptCommand* ScriptSchedule::keys_within(std::int64_t tick, TimerCount until_since_tick) {
  if (next_ == commands_.size()) return nullptr;
  const ScriptCommand& command = commands_[next_];
  // Counts equal to `until_since_tick` are not yet due.
  if (command.tick != tick || !command.within_tick || *command.within_tick >= until_since_tick) return nullptr;
  ++next_;
  return &command;
}

std::optional<std::int64_t> ScriptSchedule::next_tick() const {
  if (next_ == commands_.size()) return std::nullopt;
  return commands_[next_].tick;
}

std::vector<int> ScriptSchedule::lines_left() const {
  std::vector<int> lines;
  for (std::size_t i = next_; i < commands_.size(); ++i) lines.push_back(commands_[i].line);
  return lines;
}

}  // namespace platform
