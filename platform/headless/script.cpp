/*
 * Turns a script's text into commands sorted by tick, or into the first error with its line
 * number. Each line is cut at '#', split into words and checked before its command joins the list,
 * so one bad line means no commands at all. Key names go through key_from_name, so a command
 * carries the key texts themselves and not the names.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <charconv>

#include "platform/headless/shown_text.h"
#include "platform/services.h"

namespace platform {

namespace {

// The whole word must be the number: "12x", "+5", an empty word and a value beyond 64 bits all
// give nothing. "-5" does parse, and it is the range check that refuses it when low is 0.
std::optional<std::int64_t> parse_whole(std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// A word of the script in a message, in quotes.
std::string quoted(std::string_view word) { return shown_text(word, 40, "'"); }

// Two characters, a NUL and then the scan code. The braced list keeps the NUL, where a C string
// would end at it.
std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// The words are views into the line, so they hold only as long as the script's text does.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    // Blanks at the end of a line leave at and end both at its size, and no empty word is added.
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

std::optional<std::string> key_from_name(std::string_view name) {
  struct Named {
    std::string_view name;
    std::string text;
  };
  static const Named named[] = {
      {"enter", enter_key}, {"esc", esc_key},     {"space", " "},         {"home", home_key},
      {"up", up_key},       {"pgup", page_up_key}, {"left", left_key},     {"right", right_key},
      {"end", end_key},     {"down", down_key},    {"pgdn", page_down_key},
  };
  for (const auto& key : named)
    if (key.name == name) return key.text;
  // '!' to '~' name themselves. A space separates words, so it needs the name "space". '#' works
  // here but not from a script, where it starts a comment; "char:35" gives that key.
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) return std::string(name);
  if (name.starts_with("char:")) {
    // 0 is left out, as a NUL is how the text of a scan:N key begins.
    if (auto code = parse_whole(name.substr(5), 1, 255)) return std::string(1, static_cast<char>(*code));
    return std::nullopt;
  }
  if (name.starts_with("scan:")) {
    if (auto code = parse_whole(name.substr(5), 0, 255)) return extended(static_cast<int>(*code));
    return std::nullopt;
  }
  return std::nullopt;
}

std::variant<Script, ScriptError> parse_script(std::string_view text, std::int64_t max_ticks) {
  Script script;
  int line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline ends at the text's size; at then becomes size + 1 and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cut is made before the words are split and knows no quoting, so a file name cannot
    // contain '#'.
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto words = words_of(line);
    if (words.empty()) continue;

    auto fail = [&](std::string what) { return ScriptError{line_number, std::move(what)}; };
    if (words[0] != "at") return fail("expected 'at TICK COMMAND', found " + quoted(words[0]));
    if (words.size() < 3) return fail("expected 'at TICK COMMAND'");
    // max_ticks itself is still a valid tick. The upper bound also keeps the later conversion and
    // comparison within 64 bits.
    const auto tick = parse_whole(words[1], 0, max_ticks);
    if (!tick)
      return fail("tick " + quoted(words[1]) + " is not a whole number from 0 to " +
                  std::to_string(max_ticks));

    ScriptCommand command;
    command.tick = *tick;
    command.line = line_number;
    const std::string_view verb = words[2];
    const std::size_t arguments = words.size() - 3;
    if (verb == "key") {
      command.kind = ScriptCommand::Kind::keys;
      if (arguments == 0) return fail("'key' needs at least one key name");
      for (std::size_t i = 3; i < words.size(); ++i) {
        auto key = key_from_name(words[i]);
        if (!key) return fail("unknown key name " + quoted(words[i]));
        command.keys.push_back(*key);
      }
    } else if (verb == "snapshot" || verb == "palette" || verb == "state") {
      command.kind = verb == "snapshot"  ? ScriptCommand::Kind::snapshot
                     : verb == "palette" ? ScriptCommand::Kind::palette
                                         : ScriptCommand::Kind::state;
      if (arguments != 1) return fail("'" + std::string(verb) + "' needs exactly one file name");
      command.path = std::string(words[3]);
    } else if (verb == "stop") {
      command.kind = ScriptCommand::Kind::stop;
      if (arguments != 0) return fail("'stop' takes nothing after it");
    } else {
      return fail("unknown command " + quoted(verb));
    }
    script.push_back(std::move(command));
  }
  // Lines may be written in any tick order. The sort must be stable: "at 5 key a", "at 2 key b",
  // "at 5 state f" run as b, a, then the state file, and a plain sort could swap the two at tick
  // 5.
  std::stable_sort(script.begin(), script.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.tick < b.tick; });
  return script;
}

}  // namespace platform
