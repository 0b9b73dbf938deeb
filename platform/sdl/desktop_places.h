// Where the window program keeps its settings and puts its screenshots, by
// the XDG base and user directories of the desktop.
#pragma once

#include <string>

namespace platform::sdl {

// $XDG_CONFIG_HOME/turfwick/settings, or ~/.config/turfwick/settings.
std::string settings_path();

// $XDG_STATE_HOME/turfwick, or ~/.local/state/turfwick, made when missing:
// where network play keeps the recordings of a desync.
std::string state_folder();

// The local date and time as a file name takes it: 2026-12-21-03-04-05.
std::string file_time_stamp();

// The XDG pictures folder (user-dirs.dirs, else $XDG_PICTURES_DIR) when it
// exists, else the current folder ("." ).
std::string screenshot_folder();

}  // namespace platform::sdl
