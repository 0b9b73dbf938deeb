// What must hold at every tick of a whole program run, checked from the
// game's variables and the screen as the game leaves them at its waits:
//
// - the screens follow each other as the program's flow allows, and a match
//   goes back to the menu without full time only after an Esc;
// - the menu starts with no scores and the clock at 0:00;
// - between moves the ball stands on a grid point of the field or a goal's
//   back line, and during a move it is that many steps away from one;
// - every pixel in a side's colour on the field lies on a grid segment;
// - scores never fall, and rise by one goal at a time;
// - the match clock runs in steps of eight seconds, never stalls for two
//   wall-clock seconds, and full time comes 90:08 after kick-off, at
//   exactly 90:08, as soon as a frame's test can see it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Reads the screen and the variables directly: a service call here would
// change what the game's idle detection sees.
namespace soak {

class Invariants {
 public:
  // The first rule found broken at this tick, if any. esc_taken_by_queue says
  // whether an Esc reached the key queue since the match began.
  std::optional<std::string> at_tick(std::int64_t tick, bool esc_taken_by_queue);

  // What the run went through.
  int matches = 0, full_times = 0, goals = 0, moves = 0, midnights = 0;

 private:
  using Broken = std::optional<std::string>;

  Broken check_screen_change(const std::string& from, const std::string& to, std::int64_t tick, bool esc_taken);
  Broken check_match(std::int64_t tick);
  Broken check_clock(std::int64_t tick);
  Broken check_scores();
  Broken check_ball();
  Broken check_lines();
  Broken check_full_time_screen() const;

  std::string screen_ = "start";
  std::int64_t match_start_tick_ = 0;
  int clock_ = 0;  // match seconds
  std::int64_t clock_changed_tick_ = 0;
  std::optional<std::int64_t> clock_at_full_time_since_;
  int score_1_ = 0, score_2_ = 0;
  std::int64_t last_time_of_day_ = 0;

  // The field as last checked: the grid from (10, 10) to (190, 190).
  static constexpr int field_low = 10, field_high = 190, field_size = field_high - field_low + 1;
  std::array<std::uint8_t, field_size * field_size> field_{};
};

}  // namespace soak
