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
// Read at the start; written whole (never half) when the person changes one
// of them in the window. A file that is damaged or cannot be read is left
// alone, named in one line on standard error, and the defaults are used.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::sdl {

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

// The settings of a file's text, or why they cannot be (the line and what is
// wrong with it).
struct ParsedSettings {
  Settings settings;
  std::string error;
};
ParsedSettings parse_settings(const std::string& text);

std::string settings_text(const Settings& settings);

// The settings in the file, the defaults when there is none. A problem goes
// into `problem` as one line, and the defaults are used.
Settings read_settings(const std::string& path, std::string& problem);

// Writes the file whole, making its folder; empty, or why it failed.
std::string write_settings(const std::string& path, const Settings& settings);

}  // namespace platform::sdl
