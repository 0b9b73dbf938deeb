// The headless runner's scripts: one command a line, each at a tick.
//
//   at T key NAME [NAME ...]   presses, in order
//   at T snapshot FILE         the screen as an indexed PNG
//   at T palette FILE          the palette, 256 lines "index red green blue"
//   at T state FILE            the game's variables as JSON
//   at T stop                  ends the run, status 0
//
// '#' starts a comment; blank lines are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct ScriptCommand {
  enum class Kind { keys, snapshot, palette, state, stop };
  Kind kind = Kind::stop;
  std::int64_t tick = 0;
  int line = 0;
  std::vector<std::string> keys;  // key texts, as poll_key returns them
  std::string path;
};

struct ScriptError {
  int line = 0;
  std::string what;
};

// The commands in the order they run: by tick, those of one tick as written.
using Script = std::vector<ScriptCommand>;

std::variant<Script, ScriptError> parse_script(std::string_view text, std::int64_t max_ticks);

// The key text of a key name: enter, esc, up, down, left, right, home, end,
// pgup, pgdn, space, one printable character, char:N or scan:N.
std::optional<std::string> key_from_name(std::string_view name);

}  // namespace platform
