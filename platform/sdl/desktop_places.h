// Where the window program keeps its settings and puts its screenshots, by
// the XDG base and user directories of the desktop.
#pragma once

#include <string>

namespace platform::sdl {

// $XDG_CONFIG_HOME/turfwick/settings, or ~/.config/turfwick/settings.
std::string settings_path();

// The XDG pictures folder (user-dirs.dirs, else $XDG_PICTURES_DIR) when it
// exists, else the current folder ("." ).
std::string screenshot_folder();

}  // namespace platform::sdl
