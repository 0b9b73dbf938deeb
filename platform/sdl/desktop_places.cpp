/*
 * Works out the program's folders from environment variables and the user-dirs.dirs file, reading
 * them anew on each call.
 */
#include "platform/sdl/desktop_places.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/local_time.h"

namespace platform::sdl {

namespace {

// Unset and empty come out the same, and no string is built from a null pointer.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string home() { return variable("HOME"); }

std::string config_home() {
  const std::string config = variable("XDG_CONFIG_HOME");
  // The base directory rules ignore a relative path.
  if (!config.empty() && config.front() == '/') return config;
  return home() + "/.config";
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs: a path in quotes,
// absolute or starting with $HOME.
std::string pictures_in_user_dirs() {
  std::ifstream in(config_home() + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    // The key ends in a quote itself, so the size check keeps a line holding only the key from
    // passing its opening quote off as the closing one.
    if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string path = line.substr(key.size(), line.size() - key.size() - 1);
    // Drops the five characters of $HOME: with HOME=/home/me, "$HOME/Pictures" becomes
    // "/home/me/Pictures". A path that is still relative is skipped and the search goes on.
    if (path.starts_with("$HOME")) path = home() + path.substr(5);
    if (path.starts_with("/")) return path;
  }
  return "";
}

}  // namespace

std::string settings_path() { return config_home() + "/turfwick/settings"; }

std::string state_folder() {
  const std::string state = variable("XDG_STATE_HOME");
  const std::string folder = (!state.empty() && state.front() == '/' ? state : home() + "/.local/state") + "/turfwick";
  std::error_code error;
  // With an error code this does not throw on a file system error; the path is returned even when
  // the folder could not be made.
  std::filesystem::create_directories(folder, error);
  return folder;
}

std::string file_time_stamp() { return local_time_text("%Y-%m-%d-%H-%M-%S"); }

std::string screenshot_folder() {
  std::string pictures = pictures_in_user_dirs();
  if (pictures.empty()) pictures = variable("XDG_PICTURES_DIR");
  std::error_code error;
  if (!pictures.empty() && std::filesystem::is_directory(pictures, error)) return pictures;
  return ".";
}

}  // namespace platform::sdl
