/*
 * Turns script text into commands sorted by when they run, and translates key names and times of
 * day in both directions. parse_script goes line by line: split_words cuts out the words, the
 * first one tells a start line from a command, and the third picks the command. The first fault
 * found ends the parse with a ScriptError, and the commands read so far are dropped. key_from_name
 * and name_of_key search the same table, so what a recording writes can be read again.
 */
#include "platform/script/script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/services.h"
#include "platform/shown_text.h"

namespace platform {

namespace {

// The number must fill the whole text and lie from `low` to `high`, both included. An empty text,
// "12x", a leading blank or '+', and a value too large for 64 bits all give nothing.
std::optional<std::int64_t> parse_whole(std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// A word of the script in a message, in quotes.
std::string quoted(std::string_view word) { return shown_text(word, 40, "'"); }

// A key text of two characters, a zero byte and then the scan code. The braces make a string of
// exactly these two; a C string would end at the zero.
std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct NamedKey {
  std::string_view name;
  std::string text;
};

// The first name of a key is the one a recording writes.
const std::vector<NamedKey>& named_keys() {
  static const std::vector<NamedKey> keys = {
      {"enter", enter_key}, {"return", enter_key},   {"esc", esc_key},     {"space", " "},
      {"home", home_key},   {"up", up_key},          {"pgup", page_up_key}, {"left", left_key},
      {"right", right_key}, {"end", end_key},        {"down", down_key},    {"pgdn", page_down_key},
  };
  return keys;
}

// A key form with a number after its prefix; both bounds are allowed values.
struct CodeRange {
  std::string_view prefix;
  std::int64_t low, high;
};
constexpr CodeRange char_codes{"char:", 1, 255};
constexpr CodeRange scan_codes{"scan:", 0, 255};

// The words of a line up to a comment; a word in double quotes may hold
// blanks and '#'. False when a quote is left open.
bool split_words(std::string_view line, std::vector<std::string_view>& words) {
  // `a#b` gives the word a and then a comment. A quote opens a quoted word only where a word
  // begins, so `a"b` is one plain word, while `"a"b` is two words.
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == ' ' || c == '\t') {
      ++at;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return false;
      // The word is kept without its quotes, and `""` gives an empty word. The views point into
      // `line`, so the script's text must outlive them.
      words.push_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
    } else {
      std::size_t end = at;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '#') ++end;
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return true;
}

}  // namespace

// The size test asks for something before the ending: "a.PNG" passes, ".png" alone does not.
bool ends_in_png(std::string_view path) { return path.size() > 4 && lower_case(path.substr(path.size() - 4)) == ".png"; }

std::optional<std::string> key_from_name(std::string_view name) {
  if (name.size() == 1) {
    // A single character keeps its case, so A and a are different keys. A blank is refused here
    // and has to be written as "space".
    if (name[0] > ' ' && name[0] < 127) return std::string(name);
    return std::nullopt;
  }
  const std::string lower = lower_case(name);
  for (const auto& key : named_keys())
    if (key.name == lower) return key.text;
  for (const CodeRange& range : {char_codes, scan_codes}) {
    if (!lower.starts_with(range.prefix)) continue;
    const auto code = parse_whole(std::string_view(lower).substr(range.prefix.size()), range.low, range.high);
    if (!code) return std::nullopt;
    // The lower bound tells the two forms apart: "char:65" gives the one character A, "scan:59" a
    // zero byte followed by byte 59. Raising the scan range's low above 0 would turn its keys into
    // plain characters.
    return range.low == 0 ? extended(static_cast<int>(*code)) : std::string(1, static_cast<char>(*code));
  }
  return std::nullopt;
}

std::string key_name_refusal(std::string_view name) {
  const std::string lower = lower_case(name);
  for (const CodeRange& range : {char_codes, scan_codes})
    if (lower.starts_with(range.prefix))
      return "unknown key name " + quoted(name) + ": " + std::string(range.prefix) + "N takes a whole number from " +
             std::to_string(range.low) + " to " + std::to_string(range.high);
  std::string names;
  for (const auto& key : named_keys()) names += std::string(key.name) + ", ";
  return "unknown key name " + quoted(name) + "; the names are " + names +
         "a printable character, char:N (1 to 255) and scan:N (0 to 255)";
}

std::string name_of_key(const std::string& key) {
  for (const auto& named : named_keys())
    if (named.text == key) return std::string(named.name);
  // The cast keeps codes above 127 from printing as negative numbers where char is signed.
  if (key.size() == 2 && key[0] == '\0') return "scan:" + std::to_string(static_cast<unsigned char>(key[1]));
  // An empty key text makes at() throw std::out_of_range.
  const auto code = static_cast<unsigned char>(key.at(0));
  // '#' would start a comment and '"' a quoted word.
  if (code > ' ' && code < 127 && code != '#' && code != '"') return key;
  // A '#' goes out as "char:35" and a '"' as "char:34", which key_from_name turns back into the
  // same characters.
  return "char:" + std::to_string(code);
}

std::optional<TimerCount> parse_time_of_day(std::string_view text) {
  // Digits at fixed places, then nothing, ".CC" or "+N".
  if (text.size() < 8) return std::nullopt;
  constexpr std::string_view shape = "dd:dd:dd";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  auto field = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int hours = field(0), minutes = field(3), seconds = field(6);
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  // The LL carries the sum in 64 bits: 23:59:59 is 86,399 seconds, about 103 thousand million
  // counts, far beyond 32 bits.
  const TimerCount whole = ((hours * 60LL + minutes) * 60 + seconds) * timer_hz;
  const std::string_view rest = text.substr(8);
  if (rest.empty()) return whole;
  // Hundredths are multiplied before the division and rounded down: ".25" adds 25 * 1,193,182 /
  // 100 = 298,295 counts.
  if (rest.size() == 3 && rest[0] == '.' && rest[1] >= '0' && rest[1] <= '9' && rest[2] >= '0' && rest[2] <= '9')
    return whole + field(9) * timer_hz / 100;
  // parse_whole would read "-0" as 0, so a sign after the '+' is refused first.
  if (rest[0] == '+' && rest.size() > 1 && rest[1] != '-' && rest[1] != '+') {
    if (const auto counts = parse_whole(rest.substr(1), 0, timer_hz - 1)) return whole + *counts;
  }
  return std::nullopt;
}

std::string time_of_day_text(TimerCount counts) {
  // 90 seconds and 5 counts give "00:01:30+5". Hours do not wrap at 24, so the result can be read
  // back only for counts below one day.
  const TimerCount seconds = counts / timer_hz;
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d+%lld", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                static_cast<long long>(counts % timer_hz));
  return text;
}

std::variant<Script, ScriptError> parse_script(std::string_view text, std::int64_t largest_tick) {
  Script script;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte-order mark
  int line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Steps over the newline; after a last line without one, `at` lies past the end and the loop
    // stops.
    at = end + 1;
    ++line_number;
    // Lines may end in CR LF; a '\r' left on would become part of the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](std::string what) { return ScriptError{line_number, std::move(what)}; };
    std::vector<std::string_view> words;
    if (!split_words(line, words)) return fail("a quote '\"' is not closed");
    // Blank and comment lines give no command but have been counted, so messages and `line` match
    // the file.
    if (words.empty()) continue;

    if (words[0] == "start") {
      if (script.start || !script.commands.empty()) return fail("'start' comes once, before any 'at'");
      if (words.size() != 2) return fail("'start' needs one time of day");
      script.start = parse_time_of_day(words[1]);
      if (!script.start)
        return fail("'start' takes a time of day HH:MM:SS, HH:MM:SS.CC or HH:MM:SS+N, not " + quoted(words[1]));
      continue;
    }
    if (words[0] != "at") return fail("expected 'at TICK COMMAND', found " + quoted(words[0]));
    if (words.size() < 3) return fail("expected 'at TICK COMMAND'");

    ScriptCommand command;
    command.line = line_number;
    std::string_view tick_word = words[1];
    // "12+300" is tick 12 and 300 counts. A word that begins with '+' stays whole and is refused
    // below as a tick.
    if (const auto plus = tick_word.find('+'); plus != std::string_view::npos && plus > 0) {
      const auto counts = parse_whole(tick_word.substr(plus + 1), 0, counts_per_tick - 1);
      if (!counts)
        return fail("the counts after tick in " + quoted(tick_word) + " are not a whole number from 0 to " +
                    std::to_string(counts_per_tick - 1));
      command.within_tick = *counts;
      tick_word = tick_word.substr(0, plus);
    }
    const auto tick = parse_whole(tick_word, 0, largest_tick);
    if (!tick)
      return fail("tick " + quoted(words[1]) + " is not a whole number from 0 to " + std::to_string(largest_tick));
    command.tick = *tick;

    const std::string_view verb = words[2];
    const std::size_t arguments = words.size() - 3;
    if (command.within_tick && verb != "key") return fail("only 'key' can come within a tick (TICK+COUNTS)");
    if (verb == "key") {
      command.kind = ScriptCommand::Kind::keys;
      if (arguments == 0) return fail("'key' needs at least one key name");
      for (std::size_t i = 3; i < words.size(); ++i) {
        auto key = key_from_name(words[i]);
        if (!key) return fail(key_name_refusal(words[i]));
        command.keys.push_back(*key);
      }
    } else if (verb == "snapshot" || verb == "palette" || verb == "state") {
      command.kind = verb == "snapshot"  ? ScriptCommand::Kind::snapshot
                     : verb == "palette" ? ScriptCommand::Kind::palette
                                         : ScriptCommand::Kind::state;
      // A quoted empty name counts as one argument, hence the second test.
      if (arguments != 1 || words[3].empty()) return fail("'" + std::string(verb) + "' needs exactly one file name");
      command.path = std::string(words[3]);
      if (command.kind == ScriptCommand::Kind::snapshot && !ends_in_png(command.path))
        return fail("a snapshot is a PNG: its file name must end in .png, not " + quoted(command.path));
    } else if (verb == "stop") {
      command.kind = ScriptCommand::Kind::stop;
      if (arguments != 0) return fail("'stop' takes nothing after it");
    } else {
      return fail("unknown command " + quoted(verb));
    }
    script.commands.push_back(std::move(command));
  }
  // ScriptSchedule walks the list from front to back and relies on this order. The -1 puts a
  // command at the tick itself before keys at +0: lines for 5+0, 5 and 4 run as 4, 5, 5+0. A
  // stable sort keeps commands of the same moment as written.
  std::stable_sort(script.commands.begin(), script.commands.end(), [](const ScriptCommand& a, const ScriptCommand& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    return a.within_tick.value_or(-1) < b.within_tick.value_or(-1);
  });
  return script;
}

}  // namespace platform
