// The command lines of the programs: every option of the window program,
// bad values and unknown options refused in one line with status 2 before any
// window opens (or before the server listens), and what --help and --version print.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sdl/command_line.h"
#include "tests/support.h"

using platform::sdl::parse_command_line;
using platform::sdl::WindowOptions;
using testing_support::run_shell;
using testing_support::TempDir;

namespace {

// Made-up paths handed to the parser in place of real ones. The help test looks for these same two
// strings in the output, so change them there too.
const platform::sdl::HelpPlaces places{"/home/someone/.config/turfwick/settings", "/home/someone/Pictures"};

// Runs the window program's parser inside the test, with no process started. The arguments begin
// after the program's name, and the version is fixed here so that the version test can compare the
// whole line.
platform::sdl::CommandLine parse(const std::vector<std::string>& arguments) {
  return parse_command_line(arguments, "9.8.7", places);
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
std::size_t count_lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The build supplies each path as a string literal, joined here to the quotes around it. The
// single quotes keep a path with spaces one word for the shell.
const std::string window_command = "'" TURFWICK_WINDOW "'";
const std::string server_command = "'" TURFWICK_SERVER "'";

}  // namespace

// The table covers both ways to give a value ("--scale 1" and "--scale=16"), both ends of each
// range, and --fullscreen followed by --window, where the later one wins.
TEST(CommandLine, EachOptionSetsItsSetting) {
  // Builds the expected options from the defaults, so a case names only what differs from them and
  // stays right if a default changes. It is generic because each lambda passed in has a type of
  // its own.
  const auto with = [](auto set) {
    WindowOptions options;
    set(options);
    return options;
  };
  const struct {
    std::vector<std::string> arguments;
    WindowOptions options;
  } cases[] = {
      {{}, {}},
      {{"--fullscreen"}, with([](WindowOptions& o) { o.fullscreen = true; })},
      {{"--window"}, with([](WindowOptions& o) { o.fullscreen = false; })},
      {{"--fullscreen", "--window"}, with([](WindowOptions& o) { o.fullscreen = false; })},
      {{"--scale", "1"}, with([](WindowOptions& o) { o.scale = 1; })},
      {{"--scale=16"}, with([](WindowOptions& o) { o.scale = 16; })},
      {{"--volume", "0"}, with([](WindowOptions& o) { o.volume = 0; })},
      {{"--volume=100"}, with([](WindowOptions& o) { o.volume = 100; })},
      {{"--mute"}, with([](WindowOptions& o) { o.muted = true; })},
      {{"--pause-on-focus-loss"}, with([](WindowOptions& o) { o.pause_on_focus_loss = true; })},
      {{"--mark-ball"}, with([](WindowOptions& o) { o.mark_ball = true; })},
      {{"--record", "my game.txt"}, with([](WindowOptions& o) { o.record = "my game.txt"; })},
      {{"--replay=old.txt", "--end-screen", "s", "--end-state", "j"}, with([](WindowOptions& o) {
         o.replay = "old.txt";
         o.end_screen = "s";
         o.end_state = "j";
       })},
      {{"--mute", "--scale", "3", "--volume", "40", "--fullscreen"}, with([](WindowOptions& o) {
         o.muted = true, o.scale = 3, o.volume = 40, o.fullscreen = true;
       })},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments);
    // A line that parses gives no exit status to leave with. If one is refused after all, the
    // refusal's text tells which option was at fault.
    EXPECT_FALSE(parsed.exit_status) << parsed.err;
    EXPECT_EQ(parsed.options.fullscreen, c.options.fullscreen);
    EXPECT_EQ(parsed.options.scale, c.options.scale);
    EXPECT_EQ(parsed.options.volume, c.options.volume);
    EXPECT_EQ(parsed.options.muted, c.options.muted);
    EXPECT_EQ(parsed.options.record, c.options.record);
    EXPECT_EQ(parsed.options.replay, c.options.replay);
    EXPECT_EQ(parsed.options.end_screen, c.options.end_screen);
    EXPECT_EQ(parsed.options.end_state, c.options.end_state);
    EXPECT_EQ(parsed.options.pause_on_focus_loss, c.options.pause_on_focus_loss);
  }
}

// Messages are compared whole, so a change of wording must be made here too. The cases tell a
// missing value ("--scale") from an empty one ("--scale="), refuse a shortened name ("--full") and
// a number with something after it ("2x"), and give a number too large for 32 bits the same
// message as one just out of range.
TEST(CommandLine, RefusesUnknownOptionsAndBadValuesInOneLine) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "turfwick: unknown option '--frobnicate' (see turfwick --help)\n"},
      {{"-x"}, "turfwick: unknown option '-x' (see turfwick --help)\n"},
      {{"--full"}, "turfwick: unknown option '--full' (see turfwick --help)\n"},
      {{"save.dat"}, "turfwick: unexpected argument 'save.dat' (see turfwick --help)\n"},
      {{"--scale"}, "turfwick: --scale needs a value N (see turfwick --help)\n"},
      {{"--scale", "0"}, "turfwick: --scale takes a whole number from 1 to 16, not '0' (see turfwick --help)\n"},
      {{"--scale", "17"}, "turfwick: --scale takes a whole number from 1 to 16, not '17' (see turfwick --help)\n"},
      {{"--scale", "2x"}, "turfwick: --scale takes a whole number from 1 to 16, not '2x' (see turfwick --help)\n"},
      {{"--scale="}, "turfwick: --scale takes a whole number from 1 to 16, not '' (see turfwick --help)\n"},
      {{"--volume", "-1"}, "turfwick: --volume takes a whole number from 0 to 100, not '-1' (see turfwick --help)\n"},
      {{"--volume", "101"}, "turfwick: --volume takes a whole number from 0 to 100, not '101' (see turfwick --help)\n"},
      {{"--volume", "50%"}, "turfwick: --volume takes a whole number from 0 to 100, not '50%' (see turfwick --help)\n"},
      {{"--volume", "99999999999"},
       "turfwick: --volume takes a whole number from 0 to 100, not '99999999999' (see turfwick --help)\n"},
      {{"--mute=yes"}, "turfwick: --mute takes no value (see turfwick --help)\n"},
      {{"--record", "a.txt", "--replay", "b.txt"}, "turfwick: --record and --replay go one at a time (see turfwick --help)\n"},
      {{"--record="}, "turfwick: --record takes a file name, not '' (see turfwick --help)\n"},
      {{"--mute", "--scale", "x"}, "turfwick: --scale takes a whole number from 1 to 16, not 'x' (see turfwick --help)\n"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments);
    // The message labels a failure, as it differs from case to case and mostly quotes the argument
    // at fault.
    EXPECT_EQ(parsed.exit_status, 2) << c.message;
    EXPECT_EQ(parsed.err, c.message);
    // A refusal goes to the error text alone, leaving standard output empty for whoever reads it
    // through a pipe.
    EXPECT_EQ(parsed.out, "");
  }
}

TEST(CommandLine, HelpListsEveryOptionTheKeysAndThePlaces) {
  for (const char* asked : {"--help", "-h"}) {
    // The request for help stands between a good option and an unknown one: help must win, with
    // status 0 and no complaint about what follows it.
    const auto parsed = parse({"--scale", "2", asked, "--frobnicate"});
    EXPECT_EQ(parsed.exit_status, 0);
    EXPECT_EQ(parsed.err, "");
    for (const char* word : {"usage: turfwick", "--fullscreen", "--window", "--scale N", "--volume PERCENT", "--mute",
                             "--pause-on-focus-loss", "--mark-ball", "--help", "--version", "Home, PgUp, PgDn, End", "Esc", "F1",
                             "Pause, F5", "F6", "F7, F8", "F9", "Alt+Enter, F11", "F12", "controller",
                             "/home/someone/.config/turfwick/settings", "/home/someone/Pictures"})
      EXPECT_NE(parsed.out.find(word), std::string::npos) << word;
    // Fits a terminal of 80 columns.
    std::size_t start = 0;
    // Here end is the newline's position, so end - start is the line's length without it: in
    // "ab\ncd\n" the lines run from 0 to 2 and from 3 to 5, each 2 long. A line of 80 passes and
    // one of 81 fails.
    for (std::size_t end; (end = parsed.out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << parsed.out.substr(start, end - start);
  }
}

TEST(CommandLine, VersionIsOneLine) {
  const auto parsed = parse({"--version"});
  EXPECT_EQ(parsed.exit_status, 0);
  EXPECT_EQ(parsed.out, "turfwick 9.8.7\n");
}

// Unlike the tests above, this one starts the built programs through the shell, so it also covers
// what their main functions do with the parser's answer.
TEST(CommandLine, TheProgramsAnswerBeforeAnyDisplayIsTouched) {
  // No display at all: an answer that needed a window would fail with status 1.
  const struct {
    std::string command;
    int status;
    // Only the start of the output is compared, since the real version and the rest of the help
    // are not fixed here; the error text is compared whole.
    const char* out_start;
    const char* err;
  } cases[] = {
      {window_command + " --help", 0, "usage: turfwick [OPTION]...\n", ""},
      {window_command + " --version", 0, "turfwick ", ""},
      {window_command + " --volume loud", 2, "",
       "turfwick: --volume takes a whole number from 0 to 100, not 'loud' (see turfwick --help)\n"},
      {window_command + " --bogus", 2, "", "turfwick: unknown option '--bogus' (see turfwick --help)\n"},
      {testing_support::headless_command + " --help", 0, "usage: turfwick-headless ", ""},
      {testing_support::headless_command + " --version", 0, "turfwick-headless ", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The variables are removed for this one command; the test's own environment keeps them.
    const auto result = run_shell(dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + c.command);
    EXPECT_EQ(result.status, c.status) << c.command;
    EXPECT_TRUE(result.out.starts_with(c.out_start)) << c.command << ": " << result.out;
    EXPECT_EQ(result.err, c.err) << c.command;
    // The comparison above sees only how the output begins, so the single line is checked
    // separately.
    if (c.command.ends_with("--version")) {
      EXPECT_EQ(count_lines(result.out), 1u) << result.out;
    }
  }
}

// A bad value is refused with status 2 before the server listens. The
// address that follows (TEST-NET-1, on no machine) fails to listen with
// status 1 and sends nothing: the options before it were taken.
TEST(CommandLine, TheServerRefusesBadValuesBeforeItListens) {
  // Ends a case that would otherwise start a server: should a bad value be accepted, the program
  // fails to listen and returns 1 instead of serving until a signal and holding up the test.
  const std::string nowhere = " --bind 192.0.2.1 --port 0";
  // The server appends at most the first 40 characters of the refused origin, so a longer one in
  // the table would have to be expected cut short.
  const std::string not_an_origin =
      "--origin takes a page's origin as a browser sends it (such as https://example.org, "
      "with no path, capital or default port), not ";
  // The 20-digit number overflows a long and gets the same message as any other out of range. In
  // the last case ":8443" passes although it ends in 443, because the default port is matched with
  // its colon, as ":443".
  const struct {
    std::string arguments;
    int status;
    std::string err;
  } cases[] = {
      {"--port -1", 2, "--port takes a whole number from 0 to 65535"},
      {"--max-rooms 99999999999999999999", 2, "--max-rooms takes a whole number from 1 to 100000"},
      {"--max-watchers many", 2, "--max-watchers takes a whole number from 0 to 100000"},
      {"--proxy proxy.example" + nowhere, 2, "--proxy takes a numeric address, not proxy.example"},
      {"--bind localhost --port 0", 2, "--bind takes a numeric address (such as 127.0.0.1 or ::), not localhost"},
      {"--bind [::1] --port 0", 2, "--bind takes a numeric address (such as 127.0.0.1 or ::), not [::1]"},
      // A browser's Origin has no path, no capital and no default port: these would match no page.
      {"--origin https://example.org/" + nowhere, 2, not_an_origin + "https://example.org/"},
      {"--origin HTTPS://Example.org" + nowhere, 2, not_an_origin + "HTTPS://Example.org"},
      {"--origin https://example.org:443" + nowhere, 2, not_an_origin + "https://example.org:443"},
      {"--origin example.org" + nowhere, 2, not_an_origin + "example.org"},
      {"--origin https://example.org:8443 --origin http://[::1]:8080 --origin null --max-watchers 0" + nowhere, 1,
       "cannot listen on 192.0.2.1 port 0: Cannot assign requested address"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto result = run_shell(dir, server_command + " " + c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments;
    // The table leaves out the program's name and the newline, which main puts around every
    // message.
    EXPECT_EQ(result.err, "turfwick-server: " + c.err + "\n") << c.arguments;
    // The line saying where it listens is printed only after a successful start, so empty output
    // shows that the server never got that far.
    EXPECT_EQ(result.out, "") << c.arguments;
  }
}

TEST(CommandLine, HeadlessHelpNamesEveryOptionAndCommand) {
  TempDir dir;
  const auto result = run_shell(dir, testing_support::headless_command + " --help");
  // Words are looked for anywhere in the text, so the help may be reordered or laid out anew
  // without a change here.
  for (const char* word : {"--start", "--max-ticks", "--sound-log", "--wav", "--help", "--version", "key", "snapshot",
                           "palette", "state", "stop", "Exit status"})
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
}
