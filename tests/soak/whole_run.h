// One soak run: the whole program from its start to QUIT in virtual time,
// with a random player at the keyboard and a random start time of day (often
// shortly before midnight), every rule of invariants.h checked at each tick.
// The same seed gives the same run.
#pragma once

#include <cstdint>
#include <string>

namespace soak {

struct RunFigures {
  std::int64_t ticks = 0;
  int matches = 0, full_times = 0, goals = 0, moves = 0, midnights = 0;
  std::int64_t keys_pressed = 0, keys_lost = 0;
  std::uint64_t digest = 0;  // of the state at every tick and the last screen
  std::string failure;       // empty when the run kept every rule and ended by QUIT
};

RunFigures run_whole_program(std::uint64_t seed);

// A run may take at most this many ticks: more is a hang.
constexpr std::int64_t tick_budget = 60'000;

}  // namespace soak
