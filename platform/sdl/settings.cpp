/*
 * Turns the settings text into a Settings value and back into text, and reads and rewrites the
 * file that holds it. Both directions split the text with lines_of and name_and_value, so the line
 * a change replaces is found just as the reader finds it. Reading passes each named line to
 * read_line, which alters the settings only when the value is good. Writing starts from the text
 * now on disk and touches only what differs between two Settings. Problems come back as text for
 * the caller to show.
 */
#include "platform/sdl/settings.h"

#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/files/file_reading.h"
#include "platform/files/whole_file.h"
#include "platform/sdl/key_bindings.h"
#include "platform/shown_text.h"

namespace platform::sdl {

namespace {

// How many damaged lines a message names before it counts the rest.
constexpr std::size_t damaged_lines_named = 3;

// Each line starts with '#', so name_and_value passes over the header when the file is read back.
const char* const new_file_header =
    "# turfwick's settings, written by the game when they change in its window.\n"
    "# Extra keys: \"bind KEY = GAME-KEY\", KEY as SDL names it (Q, Keypad 7, ...),\n"
    "# GAME-KEY one of enter esc up down left right home end pgup pgdn.\n";

// A carriage return counts as a blank, so a line of a file with CRLF endings reads like any other.
// Text of nothing but blanks gives an empty string.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string quoted(const std::string& text) { return shown_text(text, 40, "'"); }

// A line's name and value; nothing for a blank line or a comment, and an
// empty name for a line with no '='.
std::optional<std::pair<std::string, std::string>> name_and_value(const std::string& raw) {
  const std::string line = trimmed(raw);
  if (line.empty() || line.front() == '#') return std::nullopt;
  // A key's name may hold '=' ("bind = = up"): the value is after the last.
  const auto equals = line.rfind('=');
  // The empty name makes read_line report the line, where nullopt would have it skipped in
  // silence.
  if (equals == std::string::npos) return std::pair<std::string, std::string>{};
  return std::pair{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

// A final newline ends the last line and opens no empty one: "a\nb\n" and "a\nb" both give two
// lines. Blank lines in between are kept, and a carriage return stays on its line for
// changed_settings_text to find.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

bool read_yes_no(const std::string& text, bool& value) {
  // The comma stores the value before the true is returned; for any other text `value` keeps what
  // it had.
  if (text == "yes") return value = true, true;
  if (text == "no") return value = false, true;
  return false;
}

// The number must fill the whole text: "80%" fails because `end` stops at the percent sign.
// `value` is set only on success, so a bad line leaves the default or an earlier good line in
// force.
bool read_whole(const std::string& text, int lowest, int highest, int& value) {
  int read = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || read < lowest || read > highest)
    return false;
  value = read;
  return true;
}

// Both sides are read into locals first, so "960x100", good in width but under the least height of
// 240, changes neither.
bool read_size(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  int read_width = 0, read_height = 0;
  if (x == std::string::npos || !read_whole(text.substr(0, x), 320, 65535, read_width) ||
      !read_whole(text.substr(x + 1), 240, 65535, read_height))
    return false;
  width = read_width, height = read_height;
  return true;
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

// The settings the window changes, each as its line's name and its value.
struct Changeable {
  const char* name;
  std::string (*value)(const Settings&);
};
// The names must match those read_line tests, or a written line would come back as an unknown
// setting. Bindings are not listed, so a change never writes them.
const Changeable changeable[] = {
    {"fullscreen", [](const Settings& s) { return std::string(yes_no(s.fullscreen)); }},
    {"window",
     [](const Settings& s) {
       // No kept size gives an empty value, which changed_settings_text passes over; "0x0" would
       // be refused by read_size at the next start.
       return s.window_width > 0 ? std::to_string(s.window_width) + "x" + std::to_string(s.window_height)
                                 : std::string();
     }},
    {"volume", [](const Settings& s) { return std::to_string(s.volume); }},
    {"mute", [](const Settings& s) { return std::string(yes_no(s.muted)); }},
    {"pause-on-focus-loss", [](const Settings& s) { return std::string(yes_no(s.pause_on_focus_loss)); }},
    {"mark-ball", [](const Settings& s) { return std::string(yes_no(s.mark_ball)); }},
};

// What is wrong with one line, or nothing; a good line goes into `settings`.
std::optional<std::string> read_line(const std::string& name, const std::string& value, Settings& settings) {
  if (name.empty()) return "has no '='";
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
    // Taking off the five characters of "bind " leaves the key: "bind Keypad 7" gives "Keypad 7".
    // A bare "bind" has lost its blank to trimming, so it ends as an unknown setting.
    const std::string key = trimmed(name.substr(5));
    if (!bound_key_code(key)) return "unknown key " + quoted(key);
    ok = game_key_code(value).has_value();
    // Bindings add up in the file's order, repeats included, while a later good line for another
    // setting replaces the earlier value.
    if (ok) settings.bindings.emplace_back(key, value);
  } else {
    return "unknown setting " + quoted(name);
  }
  if (!ok) return "bad value " + quoted(value) + " for " + shown_text(name, 40);
  return std::nullopt;
}

}  // namespace

ParsedSettings parse_settings(const std::string& text) {
  ParsedSettings parsed;
  const auto lines = lines_of(text);
  // The index runs over comments and blank lines too, so i + 1 is the number an editor shows.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = name_and_value(lines[i]);
    if (!line) continue;
    if (auto wrong = read_line(line->first, line->second, parsed.settings))
      parsed.damaged.push_back("line " + std::to_string(i + 1) + (line->first.empty() ? " " : ": ") + *wrong);
  }
  return parsed;
}

Settings read_settings(const std::string& path, std::string& problem) {
  const FileRead read = read_regular_file(path, largest_settings_file);
  // Tested first, so that a start with no file gives the defaults and leaves `problem` untouched.
  if (read.missing) return {};
  const std::string file = "the settings file " + shown_path(path);
  if (!read.problem.empty()) {
    problem = "cannot read " + file + ": " + read.problem + "; using the defaults";
    return {};
  }
  ParsedSettings parsed = parse_settings(read.text);
  if (!parsed.damaged.empty()) {
    problem = file + ": " + parsed.damaged.front();
    if (parsed.damaged.size() > 1) {
      // With five damaged lines, three are named and the message goes on "and 2 more damaged
      // lines". The first is already in `problem`, so the loop starts at 1.
      const std::size_t named = std::min(parsed.damaged.size(), damaged_lines_named);
      for (std::size_t i = 1; i < named; ++i) problem += ", " + parsed.damaged[i];
      if (parsed.damaged.size() > named)
        problem += " and " + std::to_string(parsed.damaged.size() - named) + " more damaged lines";
    }
    problem += "; skipped, the rest kept";
  }
  return parsed.settings;
}

std::string changed_settings_text(const std::string& text, const Settings& before, const Settings& after) {
  std::vector<std::string> lines = lines_of(text.empty() ? std::string(new_file_header) : text);
  for (const Changeable& setting : changeable) {
    const std::string value = setting.value(after);
    if (value == setting.value(before) || value.empty()) continue;
    const std::string line = std::string(setting.name) + " = " + value;
    auto last = lines.rend();
    // Searched from the end because the last good line wins on reading: changing an earlier one
    // would leave the later value in force.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      const auto named = name_and_value(*it);
      if (named && named->first == setting.name) {
        last = it;
        break;
      }
    }
    if (last != lines.rend()) {
      // A line of the file's own ending keeps it.
      *last = line + (last->ends_with('\r') ? "\r" : "");
    } else {
      lines.push_back(line);
    }
  }
  std::string changed;
  // Every line gets a newline, so a last line that had none gains one, and the next line added
  // starts on its own.
  for (const auto& line : lines) changed += line + "\n";
  return changed;
}

std::string change_settings(const std::string& path, const Settings& before, const Settings& after) {
  // Read again now: another program may have changed the file since.
  const FileRead read = read_regular_file(path, largest_settings_file);
  // Without the old text a rewrite would lose every line that could not be read.
  if (!read.missing && !read.problem.empty())
    return "cannot read the settings file " + shown_path(path) + ": " + read.problem + "; it is left as it is";
  // A bare file name has no folder to make. For a folder that already exists create_directories
  // sets no error.
  if (read.missing && std::filesystem::path(path).has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return "cannot write " + shown_path(path) + ": " + error.message();
  }
  return write_whole_file(path, changed_settings_text(read.text, before, after));
}

}  // namespace platform::sdl
