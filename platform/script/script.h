// The scripts of the headless runner, and the recordings of the window: one
// command a line, each at a tick.
//
//   start HH:MM:SS[.CC|+N]     the time of day at the start (N timer counts
//                              into the second), once, before any 'at'
//   at T key NAME [NAME ...]   presses, in order, as tick T is reached
//   at T+C key NAME [...]      presses C timer counts after tick T, in a wait
//                              that a key may end (see stepped_host.h)
//   at T snapshot FILE         the screen as an indexed PNG
//   at T palette FILE          the palette, 256 lines "index red green blue"
//   at T state FILE            the game's variables as JSON
//   at T stop                  ends the run, status 0
//
// '#' starts a comment; blank lines are ignored. A file name may be put in
// double quotes to hold blanks or '#'. Key names are read without regard to
// case; a single character stands for itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/timer.h"

namespace platform {

struct ScriptCommand {
  enum class Kind { keys, snapshot, palette, state, stop };
  Kind kind = Kind::stop;
  std::int64_t tick = 0;
  // For keys handed over within a tick: timer counts after the tick's moment.
  std::optional<TimerCount> within_tick;
  int line = 0;
  std::vector<std::string> keys;  // key texts, as poll_key returns them
  std::string path;
};

struct ScriptError {
  int line = 0;
  std::string what;
};

struct Script {
  std::optional<TimerCount> start;  // timer counts since midnight
  // The commands in the order they run: by tick, those at a tick itself
  // before those within it, then by the counts within it, then as written.
  std::vector<ScriptCommand> commands;
};

// The latest tick a script may name.
constexpr std::int64_t largest_tick = 1'000'000'000;

std::variant<Script, ScriptError> parse_script(std::string_view text, std::int64_t largest_tick);

// The key text of a key name: enter (return), esc, up, down, left, right,
// home, end, pgup, pgdn, space, one printable character, char:N (1 to 255) or
// scan:N (0 to 255). Names of more than one letter are read without regard
// to case.
std::optional<std::string> key_from_name(std::string_view name);

// Why a key name is refused, for a message: a range for char:N and scan:N,
// the valid names otherwise.
std::string key_name_refusal(std::string_view name);

// The name a script writes for a key text; key_from_name reads it back.
std::string name_of_key(const std::string& key);

// A snapshot's file name must end in .png (in any case).
bool ends_in_png(std::string_view path);

// Times of day as a script and --start write them: HH:MM:SS, HH:MM:SS.CC or
// HH:MM:SS+N with N timer counts into the second (0 to 1,193,181).
std::optional<TimerCount> parse_time_of_day(std::string_view text);
std::string time_of_day_text(TimerCount counts_since_midnight);  // HH:MM:SS+N, exact

}  // namespace platform
