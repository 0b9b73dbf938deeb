// The window program's settings, kept from one run to the next in a small
// text file (desktop_places.h says where), one "name = value" a line:
//
//   fullscreen = no
//   window = 960x720
//   volume = 100
//   mute = no
//   pause-on-focus-loss = no
//   mark-ball = no
//   bind Q = home
//
// Read at the start, only from a regular file of 64 KiB at most: a damaged
// line is named and skipped, and the rest kept; a file that cannot be read is
// named in one line and the defaults are used. When the person changes a
// setting in the window, the file is read again and written whole with that
// one value changed and every other line as it was (comments, damaged lines
// and what another program changed meanwhile); never one that could not be
// read, nor a read-only one.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform::sdl {

constexpr std::size_t largest_settings_file = 64u << 10;

struct Settings {
  bool fullscreen = false;
  int window_width = 0, window_height = 0;  // 0 until a size was kept
  int volume = 100;                         // percent
  bool muted = false;
  bool pause_on_focus_loss = false;
  bool mark_ball = false;  // a ring around the ball, over the picture
  // A key, as SDL names it, and the game's key it stands for.
  std::vector<std::pair<std::string, std::string>> bindings;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings of a file's text, and what is wrong with each damaged line
// ("line 3: unknown setting 'colour'"), which is skipped.
struct ParsedSettings {
  Settings settings;
  std::vector<std::string> damaged;
};
ParsedSettings parse_settings(const std::string& text);

// The settings in the file, the defaults for what it does not say or when
// there is none. A problem goes into `problem` as one line.
Settings read_settings(const std::string& path, std::string& problem);

// The file's text with each setting that differs between `before` and
// `after` set to its value in `after`: on the last line naming it, or on a
// line added at the end. Every other line stays as it was.
std::string changed_settings_text(const std::string& text, const Settings& before, const Settings& after);

// Reads the file again and writes it whole with the change from `before` to
// `after`, making its folder; empty, or one line saying why it did not.
std::string change_settings(const std::string& path, const Settings& before, const Settings& after);

}  // namespace platform::sdl
