/*
 * Reads the arguments once from left to right, finds each option's row in option_table and calls
 * that row's function to store the value. The checks on values throw BadValue, which the parser
 * catches and turns into a refusal naming the option. Options that exclude each other are compared
 * only after the whole line is read, so their order does not matter. The help text walks the same
 * rows, so a new row reaches both.
 */
#include "platform/sdl/command_line.h"

#include <algorithm>
#include <charconv>

#include <arpa/inet.h>

#include "platform/net/address.h"
#include "platform/shown_text.h"

namespace platform::sdl {

namespace {

struct BadValue {
  std::string takes;  // what the option takes instead
};

// Takes the text only when all of it is a number in range. from_chars skips no spaces and takes no
// plus sign, and it stops at the first character that does not fit, so the end is compared too:
// "4x" would otherwise pass as 4. A number too large for an int comes back as an error and is
// refused like the rest.
int whole_number(const std::string& text, int lowest, int highest, const char* what) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
    throw BadValue{what};
  return value;
}

// Refuses only an empty name, as "--record=" gives; whether the file can be opened is not looked
// at here. Because of this, an empty string in the options can stand for "not given".
const std::string& file_name(const std::string& value) {
  if (value.empty()) throw BadValue{"a file name"};
  return value;
}

// Network play's addresses, read as they will be used.
const std::string& room_address(const std::string& value) {
  // Parsing serves only as a check: the address is passed on as it was typed.
  if (!platform::net::parse_address(value)) throw BadValue{"an address HOST[:PORT]/ROOM[/TOKEN]"};
  return value;
}

// An address the server can listen on, as written: IPv4 or [IPv6], nothing
// more (a name is not looked up; a port of its own would be lost).
bool numeric_address(const std::string& bind) {
  const auto address = platform::net::parse_server_address(bind);
  if (!address) return false;
  in_addr four;
  in6_addr six;
  // The parsed host, put back in brackets, must equal the whole text, so anything beside it is
  // refused: for the host ::1, "[::1]" matches and "[::1]:80" does not. inet_pton returns 1 only
  // for a well-formed address, which rules out names; the bytes it writes are not used.
  if (bind.starts_with('[')) return bind == '[' + address->host + ']' && inet_pton(AF_INET6, address->host.c_str(), &six) == 1;
  return bind == address->host && inet_pton(AF_INET, bind.c_str(), &four) == 1;
}

// Where --host makes its room: "[BIND:]PORT" here, or ws://SERVER[:PORT] on
// a turfwick-server.
const std::string& listening_place(const std::string& value) {
  if (value.starts_with("ws://") || value.starts_with("wss://")) {
    if (!platform::net::parse_server_address(value)) throw BadValue{"ws://SERVER[:PORT] or [BIND:]PORT"};
    return value;
  }
  // The last colon is the one before the port, as an IPv6 address has colons of its own:
  // "[::1]:7000" splits into "[::1]" and "7000". Text without a colon is all port.
  const std::size_t colon = value.rfind(':');
  const std::string port = colon == std::string::npos ? value : value.substr(colon + 1);
  whole_number(port, 0, 65535, "[BIND:]PORT, a port from 0 (any free one) to 65535");
  if (colon != std::string::npos && !numeric_address(value.substr(0, colon)))
    throw BadValue{"[BIND:]PORT, an address to listen on (IPv4, or IPv6 in brackets) and a port"};
  return value;
}

// An option whose value may be left out: the next argument is its value
// only when it cannot be an option.
bool takes_optional_value(const std::string& name) { return name == "--host"; }

// One row of the table. A switch's apply gets an empty string; the others may throw BadValue, and
// then the option's field keeps what it had.
struct Option {
  const char* name;
  const char* value;  // the value's name in the help, or nullptr for a switch
  const char* help;
  void (*apply)(WindowOptions& options, const std::string& value);
};

// The help lists the rows in this order. A help text that runs on to a second line brings its own
// 26 spaces to stay in the column.
constexpr Option option_table[] = {
    {"--fullscreen", nullptr, "start in full screen",
     [](WindowOptions& options, const std::string&) { options.fullscreen = true; }},
    {"--window", nullptr, "start in a window",
     [](WindowOptions& options, const std::string&) { options.fullscreen = false; }},
    {"--scale", "N", "a window N times 320x240 (1 to 16; at most what fits)",
     [](WindowOptions& options, const std::string& value) {
       // The message and the help spell out 16, so they must change along with largest_scale.
       options.scale = whole_number(value, 1, largest_scale, "a whole number from 1 to 16");
     }},
    {"--volume", "PERCENT", "the sound's volume, 0 to 100",
     [](WindowOptions& options, const std::string& value) {
       options.volume = whole_number(value, 0, 100, "a whole number from 0 to 100");
     }},
    {"--mute", nullptr, "start with the sound muted",
     [](WindowOptions& options, const std::string&) { options.muted = true; }},
    {"--pause-on-focus-loss", nullptr, "pause while the window has no focus or is minimised",
     [](WindowOptions& options, const std::string&) { options.pause_on_focus_loss = true; }},
    {"--mark-ball", nullptr, "ring the ball in a match, over the picture",
     [](WindowOptions& options, const std::string&) { options.mark_ball = true; }},
    {"--record", "FILE", "write the session to FILE as a runner script",
     [](WindowOptions& options, const std::string& value) { options.record = file_name(value); }},
    {"--replay", "FILE", "show a recording or script in real time (Esc ends it)",
     [](WindowOptions& options, const std::string& value) { options.replay = file_name(value); }},
    {"--host", "[[BIND:]PORT]", "play with a friend: host a room here (port 7654), or\n"
     "                          on a server with --host ws://SERVER[:PORT]",
     [](WindowOptions& options, const std::string& value) {
       // An empty value skips the check and is stored, so a bare --host still counts as given.
       options.host = value.empty() ? value : listening_place(value);
     }},
    {"--join", "ADDRESS", "join a friend's room (HOST[:PORT]/ROOM[/TOKEN])",
     [](WindowOptions& options, const std::string& value) { options.join = room_address(value); }},
    {"--watch", "ADDRESS", "watch a room's match (HOST[:PORT]/ROOM)",
     [](WindowOptions& options, const std::string& value) { options.watch = room_address(value); }},
    {"--end-screen", "FILE", "for tests: the screen's bytes as the game ends",
     [](WindowOptions& options, const std::string& value) { options.end_screen = file_name(value); }},
    {"--end-state", "FILE", "for tests: the game's variables (JSON) as it ends",
     [](WindowOptions& options, const std::string& value) { options.end_state = file_name(value); }},
};

const Option* find_option(const std::string& name) {
  for (const Option& option : option_table)
    if (name == option.name) return &option;
  return nullptr;
}

// A word of the command line in a refusal: escaped, and cut when long.
std::string quoted(const std::string& word) { return shown_text(word, 40, "'"); }

CommandLine refuse(const std::string& why) {
  CommandLine refused;
  refused.exit_status = 2;
  refused.err = "turfwick: " + why + " (see turfwick --help)\n";
  return refused;
}

}  // namespace

std::string help_text(const HelpPlaces& places) {
  std::string text =
      "usage: turfwick [OPTION]...\n"
      "KORVAL TURFWICK ZETA, a soccer game for one or two people at one keyboard.\n"
      "\n"
      "Options (they win over the settings file):\n";
  for (const Option& option : option_table) {
    std::string left = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
    // Pads the left column to 26 characters but keeps at least two spaces before the help: "
    // --mute" grows from 8 to 26, while a left part of 30 would become 32.
    left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
    text += left + option.help + "\n";
  }
  text +=
      "  --help                  show this help and end\n"
      "  --version               show the version and end\n"
      "\n"
      "Keys of the game:\n"
      "  Up, Down                choose in the menu\n"
      "  Enter                   confirm; skip the intro and the title; leave full time\n"
      "  arrow keys              move left, up, right, down\n"
      "  Home, PgUp, PgDn, End   move up-left, up-right, down-right, down-left\n"
      "                          (the keypad with Num Lock off too)\n"
      "  Esc                     leave a match for the menu\n"
      "Keys of the window (the game never sees them):\n"
      "  F1                      a card of the keys over the picture; any key closes it\n"
      "  Pause, F5               pause and go on\n"
      "  F6                      mute and unmute\n"
      "  F7, F8                  volume down, up\n"
      "  F9                      a ring around the ball on and off\n"
      "  Alt+Enter, F11          full screen on and off\n"
      "  F12                     screenshot (a 320x200 PNG)\n"
      "A game controller: the d-pad or left stick moves, A or Start is Enter,\n"
      "B or Back is Esc.\n"
      "\n"
      "Settings (full screen, window size, volume, mute, pause on focus loss, the\n"
      "ball's ring and extra key bindings such as \"bind Q = home\") are kept in\n"
      "  " + shown_text(places.settings_file, 200) + "\n"
      "Screenshots go to\n"
      "  " + (places.screenshot_folder == "." ? "the current folder (there is no XDG pictures folder)"
                                              : shown_text(places.screenshot_folder, 200)) + "\n";
  return text;
}

CommandLine parse_command_line(const std::vector<std::string>& arguments, const char* version,
                               const HelpPlaces& places) {
  CommandLine parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Ends the parse at once: a mistake before --help is still refused, one after it is never
    // read.
    if (argument == "--help" || argument == "-h") {
      parsed.exit_status = 0;
      parsed.out = help_text(places);
      return parsed;
    }
    if (argument == "--version") {
      parsed.exit_status = 0;
      parsed.out = std::string("turfwick ") + version + "\n";
      return parsed;
    }
    const std::size_t equals = argument.find('=');
    // Without an equals sign this is the whole argument, since substr takes npos as "to the end".
    const std::string name = argument.substr(0, equals);
    const Option* option = argument.starts_with("--") ? find_option(name) : nullptr;
    if (!option) {
      if (argument.starts_with("-")) return refuse("unknown option " + quoted(name));
      return refuse("unexpected argument " + quoted(argument));
    }
    std::string value;
    if (option->value) {
      if (equals != std::string::npos) {
        // Only the first equals sign splits, so "--record=a=b" gives the file name "a=b".
        value = argument.substr(equals + 1);
      } else if (takes_optional_value(name)) {
        // "--host 7000" uses up both words; in "--host --mute" the value stays empty and the loop
        // reads --mute next as an option.
        if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) value = arguments[++i];
      } else if (i + 1 < arguments.size()) {
        // The next word is taken even when it starts with a dash: "--volume -5" is refused for its
        // range, and "--record --help" names a file.
        value = arguments[++i];
      } else {
        return refuse(name + " needs a value " + option->value);
      }
    } else if (equals != std::string::npos) {
      return refuse(name + " takes no value");
    }
    try {
      // An option given twice keeps its last value, and "--fullscreen --window" ends as a window.
      option->apply(parsed.options, value);
    } catch (const BadValue& bad) {
      return refuse(name + " takes " + bad.takes + ", not " + quoted(value));
    }
  }
  if (!parsed.options.record.empty() && !parsed.options.replay.empty())
    return refuse("--record and --replay go one at a time");
  // Each condition adds 0 or 1, so --join with --watch makes 2. For --host it is has_value that
  // counts, as its text may be empty.
  const int network_ways = parsed.options.host.has_value() + !parsed.options.join.empty() + !parsed.options.watch.empty();
  if (network_ways > 1) return refuse("--host, --join and --watch go one at a time");
  if (network_ways > 0 && !parsed.options.replay.empty()) return refuse("--replay is not network play");
  return parsed;
}

}  // namespace platform::sdl
