#include "platform/sdl/settings.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/whole_file.h"
#include "platform/sdl/key_bindings.h"

namespace platform::sdl {

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool read_yes_no(const std::string& text, bool& value) {
  if (text == "yes") return value = true, true;
  if (text == "no") return value = false, true;
  return false;
}

bool read_whole(const std::string& text, int lowest, int highest, int& value) {
  int read = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || read < lowest || read > highest)
    return false;
  value = read;
  return true;
}

bool read_size(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  return x != std::string::npos && read_whole(text.substr(0, x), 320, 65535, width) &&
         read_whole(text.substr(x + 1), 240, 65535, height);
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

}  // namespace

ParsedSettings parse_settings(const std::string& text) {
  ParsedSettings parsed;
  Settings& settings = parsed.settings;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    // A key's name may hold '=' ("bind = = up"): the value is after the last.
    const auto equals = line.rfind('=');
    if (equals == std::string::npos) {
      parsed.error = "line " + std::to_string(number) + " has no '='";
      return parsed;
    }
    const std::string name = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
    bool ok = false;
    if (name == "fullscreen") {
      ok = read_yes_no(value, settings.fullscreen);
    } else if (name == "window") {
      ok = read_size(value, settings.window_width, settings.window_height);
    } else if (name == "volume") {
      ok = read_whole(value, 0, 100, settings.volume);
    } else if (name == "mute") {
      ok = read_yes_no(value, settings.muted);
    } else if (name == "pause-on-focus-loss") {
      ok = read_yes_no(value, settings.pause_on_focus_loss);
    } else if (name == "mark-ball") {
      ok = read_yes_no(value, settings.mark_ball);
    } else if (name.starts_with("bind ")) {
      const std::string key = trimmed(name.substr(5));
      if (!bound_key_code(key)) {
        parsed.error = "line " + std::to_string(number) + ": unknown key '" + key + "'";
        return parsed;
      }
      ok = game_key_code(value).has_value();
      if (ok) settings.bindings.emplace_back(key, value);
    } else {
      parsed.error = "line " + std::to_string(number) + ": unknown setting '" + name + "'";
      return parsed;
    }
    if (!ok) {
      parsed.error = "line " + std::to_string(number) + ": bad value '" + value + "' for " + name;
      return parsed;
    }
  }
  return parsed;
}

std::string settings_text(const Settings& settings) {
  std::string text =
      "# turfwick's settings, written by the game when they change in its window.\n"
      "# Extra keys: \"bind KEY = GAME-KEY\", KEY as SDL names it (Q, Keypad 7, ...),\n"
      "# GAME-KEY one of enter esc up down left right home end pgup pgdn.\n";
  text += std::string("fullscreen = ") + yes_no(settings.fullscreen) + "\n";
  if (settings.window_width > 0)
    text += "window = " + std::to_string(settings.window_width) + "x" + std::to_string(settings.window_height) + "\n";
  text += "volume = " + std::to_string(settings.volume) + "\n";
  text += std::string("mute = ") + yes_no(settings.muted) + "\n";
  text += std::string("pause-on-focus-loss = ") + yes_no(settings.pause_on_focus_loss) + "\n";
  text += std::string("mark-ball = ") + yes_no(settings.mark_ball) + "\n";
  for (const auto& [key, game_key] : settings.bindings) text += "bind " + key + " = " + game_key + "\n";
  return text;
}

Settings read_settings(const std::string& path, std::string& problem) {
  std::error_code missing;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, missing))) return {};
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  const int error = std::filesystem::is_directory(path, missing) ? EISDIR : !in || in.bad() ? errno : 0;
  if (error != 0 || !in) {
    problem = "cannot read the settings file " + path + ": " + (error ? std::strerror(error) : "unreadable") +
              "; using the defaults";
    return {};
  }
  ParsedSettings parsed = parse_settings(text.str());
  if (!parsed.error.empty()) {
    problem = "ignoring the settings file " + path + ": " + parsed.error + "; using the defaults";
    return {};
  }
  return parsed.settings;
}

std::string write_settings(const std::string& path, const Settings& settings) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) return error.message();
  return write_whole_file(path, settings_text(settings));
}

}  // namespace platform::sdl
