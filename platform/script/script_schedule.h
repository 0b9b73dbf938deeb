// When a script's commands are due, for whoever steps the game through it
// (the headless runner, the window replaying a recording): the commands at a
// tick as it is reached, and the keys within a tick in a wait a key may end.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/script/script.h"
#include "platform/timer.h"

namespace platform {

class ScriptSchedule {
 public:
  explicit ScriptSchedule(const std::vector<ScriptCommand>& commands) : commands_(commands) {}

  // The commands due as tick `tick` is reached, in order: those at it, and
  // any still waiting from the ticks before (keys within a tick whose wait
  // never came are pressed here).
  std::vector<const ScriptCommand*> due_at_tick(std::int64_t tick);

  // The next keys within tick `tick`, when their counts after the tick come
  // before `until_since_tick`; taken.
  const ScriptCommand* keys_within(std::int64_t tick, TimerCount until_since_tick);

  // The tick of the next command not yet taken, if any.
  std::optional<std::int64_t> next_tick() const;

  // The lines of the commands never taken, in the order they would have run.
  std::vector<int> lines_left() const;

 private:
  const std::vector<ScriptCommand>& commands_;
  std::size_t next_ = 0;
};

}  // namespace platform
