/*
 * Checks the running game from outside: at a tick it reads the game's own variables and screen
 * pixels and returns a sentence for the first broken rule it finds, or nothing. at_tick first
 * judges a change of screen, which resets the remembered values when a match begins, and then runs
 * the checks for the match or the full-time screen. The clock, the scores and the field are
 * compared with what earlier calls stored, so calls must come in tick order and close together.
 * Totals such as matches and goals are gathered on the way.
 */
#include "tests/soak/invariants.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/running_screen.h"
#include "match/state.h"
#include "platform/frame/frame_buffer.h"
#include "platform/pacing.h"

namespace soak {

namespace {

// About 18.2; the cast keeps the division from dropping the fraction.
constexpr double ticks_per_second = static_cast<double>(platform::timer_hz) / platform::counts_per_tick;

// Full time is at 90:08, 721 steps of eight seconds (a match minute is eight
// steps); the first step of a match may come at once (the clock compares with
// the last reading of the run), each later one with a change of the wall
// clock's second.
constexpr int full_time_clock = 90 * 60 + 8;
// At the shortest, the first step comes at once, the second right after it, and the other 719 take
// a second each. At the longest, all 721 wait for a change of second. The bounds add half a second
// and one second of slack.
constexpr double earliest_full_time_seconds = 718.5, latest_full_time_seconds = 722;

// The frame that sees 90:08 ends the match; a move and a goal's sound in
// between take at most this many ticks.
constexpr std::int64_t full_time_test_ticks = 20;
constexpr std::int64_t clock_stall_ticks = static_cast<std::int64_t>(2 * ticks_per_second);

// The step of a move, by direction code.
constexpr std::array<std::array<int, 2>, 9> move_steps = {
    {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

std::string text(const char* what, double value) { return what + std::string(" ") + std::to_string(value); }

// Infinity equals its own floor and would pass without the isfinite test.
bool is_whole(float value) { return std::isfinite(value) && value == std::floor(value); }

// Grid points lie 10 apart. Negative offsets work too: fmod(-30, 10) is -0, which equals 0.
bool is_grid_offset(float offset) { return is_whole(offset) && std::fmod(offset, 10.0f) == 0; }

bool is_one_of(float value, std::initializer_list<float> allowed) {
  for (float a : allowed)
    if (value == a) return true;
  return false;
}

// On a line between two neighbouring grid points: along the grid or across
// a cell's diagonal.
bool on_grid_segment(int x, int y) {
  // The second % brings negative remainders into 0 to 9: x = 95 gives -5, then 5. Pixel (103, 107)
  // has u = 3 and v = 7, which add up to 10, so it lies on a diagonal.
  const int u = ((x - 100) % 10 + 10) % 10, v = ((y - 100) % 10 + 10) % 10;
  return u == 0 || v == 0 || u == v || u + v == 10;
}

std::string clock_text(int seconds) {
  return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
}

}  // namespace

std::optional<std::string> Invariants::at_tick(std::int64_t tick, bool esc_taken_by_queue) {
  const std::string now = running_screen;
  if (now != screen_) {
    if (auto broken = check_screen_change(screen_, now, tick, esc_taken_by_queue)) return broken;
    screen_ = now;
  }
  if (screen_ == "match") return check_match(tick);
  if (screen_ == "full_time") return check_full_time_screen();
  return std::nullopt;
}

Invariants::Broken Invariants::check_screen_change(const std::string& from, const std::string& to, std::int64_t tick,
                                                   bool esc_taken) {
  const bool allowed = (from == "start" && to == "intro") || (from == "intro" && to == "title") ||
                       (from == "title" && to == "menu") || (from == "menu" && to == "match") ||
                       (from == "match" && (to == "full_time" || to == "menu")) ||
                       (from == "full_time" && to == "menu");
  if (!allowed) return "the screen went from " + from + " to " + to;
  if (from == "match" && to == "menu" && !esc_taken) return std::string("the match went back to the menu without Esc");

  if (to == "menu" && (side1_score != 0 || side2_score != 0 || match_minutes != 0 || match_seconds != 0))
    return std::string("the menu began with scores or a clock left from the match");
  if (to == "match") {
    if (side1_score != 0 || side2_score != 0 || match_minutes != 0 || match_seconds != 0)
      return std::string("the match began with scores or a clock");
    ++matches;
    match_start_tick_ = tick;
    clock_ = 0;
    // Until the clock first moves, the stall limit counts from the start of the match.
    clock_changed_tick_ = tick;
    clock_at_full_time_since_.reset();
    score_1_ = score_2_ = 0;
    last_time_of_day_ = platform::time_of_day();
    field_.fill(0);  // so that the whole field is checked at once
  }
  if (to == "full_time") {
    ++full_times;
    // The last step to 90:08 may have come since the last match check, so clock_ is brought up to
    // date before it is compared.
    if (auto broken = check_clock(tick)) return broken;
    if (clock_ != full_time_clock) return "full time came at " + clock_text(clock_);
    const double after = static_cast<double>(tick - match_start_tick_) / ticks_per_second;
    if (after < earliest_full_time_seconds || after > latest_full_time_seconds)
      return text("full time came this many wall-clock seconds after kick-off:", after);
  }
  return std::nullopt;
}

Invariants::Broken Invariants::check_match(std::int64_t tick) {
  if (!is_one_of(side_to_move, {0, 1, 2})) return text("side_to_move is", side_to_move);
  if (!is_one_of(side_colour, {44, 53})) return text("side_colour is", side_colour);
  if (!is_one_of(move_phase, {1, 2})) return text("move_phase is", move_phase);
  // Must stay ahead of check_ball, which uses the direction as an index into the nine move_steps.
  if (!is_whole(move_direction) || move_direction < 0 || move_direction > 8)
    return text("move_direction is", move_direction);
  const std::int64_t time_of_day = platform::time_of_day();
  // A time of day lower than the last one means that it started over at midnight.
  if (time_of_day < last_time_of_day_) ++midnights;
  last_time_of_day_ = time_of_day;
  if (auto broken = check_clock(tick)) return broken;
  if (auto broken = check_scores()) return broken;
  if (auto broken = check_ball()) return broken;
  return check_lines();
}

Invariants::Broken Invariants::check_clock(std::int64_t tick) {
  if (!is_whole(match_minutes) || match_minutes < 0 || match_minutes > 90) return text("match_minutes is", match_minutes);
  if (!is_one_of(match_seconds, {0, 8, 16, 24, 32, 40, 48, 56})) return text("match_seconds is", match_seconds);
  const int clock = static_cast<int>(match_minutes) * 60 + static_cast<int>(match_seconds);
  if (clock != clock_) {
    // A step adds 8 seconds, but from :56 it goes to the next full minute: 12:56 is 776 and 13:00
    // is 780, so only 4. A step to 13:04 is already ruled out by the allowed seconds above.
    const bool one_step = clock == clock_ + 8 || (clock_ % 60 == 56 && clock == clock_ + 4);
    if (!one_step) return "the clock went from " + clock_text(clock_) + " to " + clock_text(clock);
    clock_ = clock;
    clock_changed_tick_ = tick;
  } else if (tick - clock_changed_tick_ > clock_stall_ticks) {
    return "the clock stood at " + clock_text(clock) + " for two seconds";
  }
  if (clock >= full_time_clock) {
    // Keeps the first tick at which full time showed; from there the match has 20 ticks to end.
    if (!clock_at_full_time_since_) clock_at_full_time_since_ = tick;
    if (tick - *clock_at_full_time_since_ > full_time_test_ticks)
      return "the match went on at " + clock_text(clock);
  }
  return std::nullopt;
}

Invariants::Broken Invariants::check_scores() {
  if (!is_whole(side1_score) || !is_whole(side2_score)) return std::string("a score is not a whole number");
  const int score_1 = static_cast<int>(side1_score), score_2 = static_cast<int>(side2_score);
  if (score_1 < score_1_ || score_2 < score_2_) return std::string("a score fell");
  // Falls are ruled out above, so a rise on one side cannot be hidden by a fall on the other.
  const int scored = score_1 - score_1_ + score_2 - score_2_;
  if (scored > 1) return std::string("two goals between two ticks");
  goals += scored;
  score_1_ = score_1;
  score_2_ = score_2;
  return std::nullopt;
}

Invariants::Broken Invariants::check_ball() {
  float dx = ball_dx, dy = ball_dy;
  // In a move's k-th step the ball has gone k - 1 steps from its grid point.
  if (move_step >= 1 && move_step <= 10) {
    if (move_step == 1) ++moves;
    // Takes the ball back to where its move began. Direction 3 is {1, 0}: in step 4 with ball_dx
    // at 23 the ball has gone 3, so dx becomes 20, a grid offset.
    const auto& step = move_steps[static_cast<std::size_t>(move_direction)];
    dx -= (move_step - 1) * static_cast<float>(step[0]);
    dy -= (move_step - 1) * static_cast<float>(step[1]);
  }
  if (!is_grid_offset(dx) || !is_grid_offset(dy)) return "the ball is off the grid at " + std::to_string(ball_dx) + ", " + std::to_string(ball_dy);
  const bool on_field = std::abs(dx) <= 90 && std::abs(dy) <= 80;
  // Beyond 80 up or down, the point may lie only on the two back lines at 90, within 20 of the
  // middle.
  const bool on_back_line = std::abs(dy) == 90 && std::abs(dx) <= 20;
  if (!on_field && !on_back_line) return "the ball left the field at " + std::to_string(dx) + ", " + std::to_string(dy);
  return std::nullopt;
}

Invariants::Broken Invariants::check_lines() {
  for (int y = field_low; y <= field_high; ++y) {
    const std::uint8_t* row = &platform::screen.pixels[static_cast<std::size_t>(y * platform::screen_width + field_low)];
    std::uint8_t* seen = &field_[static_cast<std::size_t>((y - field_low) * field_size)];
    // Unchanged rows are skipped, and below only changed pixels are tested: one that stayed the
    // same was judged when it took its colour.
    if (std::memcmp(row, seen, field_size) == 0) continue;
    for (int i = 0; i < field_size; ++i) {
      if (row[i] == seen[i]) continue;
      seen[i] = row[i];
      const int x = field_low + i;
      if ((row[i] == 44 || row[i] == 53) && !on_grid_segment(x, y))
        return "colour " + std::to_string(row[i]) + " off the grid at " + std::to_string(x) + ", " + std::to_string(y);
    }
  }
  return std::nullopt;
}

// The clock and scores stored by the last checks before or at full time are the ones that must
// stay in place while this screen is up.
Invariants::Broken Invariants::check_full_time_screen() const {
  const int clock = static_cast<int>(match_minutes) * 60 + static_cast<int>(match_seconds);
  if (clock != clock_) return std::string("the clock moved on the full-time screen");
  if (side1_score != static_cast<float>(score_1_) || side2_score != static_cast<float>(score_2_))
    return std::string("a score changed on the full-time screen");
  return std::nullopt;
}

}  // namespace soak
