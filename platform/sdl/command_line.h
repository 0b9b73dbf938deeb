// The window program's command line: the options a person gives, and what
// --help and --version print. Each option is one row of a table, which both
// the parser and the help text read.
//
// A refusal (an unknown option, a missing or bad value) is one line on
// standard error and status 2, before any window opens.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::sdl {

// What the command line asks for; an option not given stays empty and the
// settings file (or the default) decides.
struct WindowOptions {
  std::optional<bool> fullscreen;
  std::optional<int> scale;  // the starting window as N times 320 x 240
  std::optional<int> volume;  // percent
  std::optional<bool> muted;
  std::optional<bool> pause_on_focus_loss;
  std::optional<bool> mark_ball;
  // A session recorded as a runner script, or a script replayed; the
  // screen's bytes and the game's variables written as the game ends (for
  // tests).
  std::string record, replay, end_screen, end_state;
};

constexpr int largest_scale = 16;

// Either options to run with, or an end at once: the text for standard output
// (--help, --version) or the one line for standard error, and the status.
struct CommandLine {
  WindowOptions options;
  std::optional<int> exit_status;
  std::string out, err;
};

// Where the help text says things live.
struct HelpPlaces {
  std::string settings_file;
  std::string screenshot_folder;
};

CommandLine parse_command_line(const std::vector<std::string>& arguments, const char* version,
                               const HelpPlaces& places);

std::string help_text(const HelpPlaces& places);

}  // namespace platform::sdl
