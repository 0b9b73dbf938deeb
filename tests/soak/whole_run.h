// One soak run: the whole program from its start to QUIT in virtual time,
// with a random player at the keyboard and a random start time of day (often
// shortly before midnight), every rule of invariants.h checked at each tick.
// The same seed gives the same run.
#pragma once

#include <cstdint>
#include <string>

namespace soak {

// What a run went through, and so a number of runs.
struct RunCounts {
  std::int64_t ticks = 0, matches = 0, full_times = 0, goals = 0, moves = 0, midnights = 0;
  std::int64_t keys_pressed = 0, keys_lost = 0;

  RunCounts& operator+=(const RunCounts& other) {
    ticks += other.ticks;
    matches += other.matches;
    full_times += other.full_times;
    goals += other.goals;
    moves += other.moves;
    midnights += other.midnights;
    keys_pressed += other.keys_pressed;
    keys_lost += other.keys_lost;
    return *this;
  }
};

struct RunFigures {
  RunCounts counts;
  std::uint64_t digest = 0;    // of the state at every tick and the last screen
  std::uint64_t pictures = 0;  // of the screen and palette every 64th tick and at the end
  std::uint64_t sounds = 0;    // of every entry the player started, with its place in time
  std::string failure;       // empty when the run kept every rule and ended by QUIT
};

RunFigures run_whole_program(std::uint64_t seed);

// A run may take at most this many ticks: more is a hang.
constexpr std::int64_t tick_budget = 60'000;

}  // namespace soak
