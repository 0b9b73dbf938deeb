/*
 * Plays a game with no window: the script supplies the keys, and the run's screen, sound and
 * variables go to files. run_headless settles everything that can be refused first (options,
 * script, output paths), then play sets up a HeadlessHost and calls the game's main program. From
 * there the game's waits drive the script: the host calls back at each tick reached and in waits a
 * key may end, and ScriptPlayer presses keys or writes files. Endings travel as exceptions,
 * ProgramEnd during the run and Refusal or Told before it, and become the exit status.
 */
#include "platform/headless/runner.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <new>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/files/file_clashes.h"
#include "platform/files/script_file.h"
#include "platform/files/temporary_file.h"
#include "platform/files/whole_file.h"
#include "platform/frame/frame_buffer.h"
#include "platform/frame/screen_bytes.h"
#include "platform/headless/gif_recording.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/output_files.h"
#include "platform/headless/room.h"
#include "platform/run.h"
#include "platform/script/script.h"
#include "platform/script/script_schedule.h"
#include "platform/shown_text.h"
#include "platform/sound/sound_recording.h"

namespace platform {

namespace {

constexpr std::int64_t default_max_ticks = 200'000;
constexpr std::int64_t largest_max_ticks = largest_tick;
// In timer counts since midnight, the unit of a time of day here; used when neither --start nor
// the script gives one.
constexpr TimerCount noon = 12 * 3600 * timer_hz;

struct Options {
  // Left empty when --start is absent, so that play can fall back to the script's own start line
  // and then to noon.
  std::optional<TimerCount> start;
  // Not given: default_max_ticks past the last tick the script names, so a
  // recording of any length (a room's stream) plays to its end.
  std::optional<std::int64_t> max_ticks;
  std::string sound_log, wav, end_screen, end_state, script;
  std::string gif;
  GifOptions gif_options;
  bool gif_framing = false;  // --scale, --from, --to or --gif-once given
  std::set<std::string> given;  // the output options given, an empty name too
};

constexpr int largest_gif_scale = 8;

const char* const usage =
    "usage: turfwick-headless [--start HH:MM:SS[.CC|+N]] [--max-ticks N] [--sound-log FILE] [--wav FILE]\n"
    "                         [--end-screen FILE] [--end-state FILE]\n"
    "                         [--gif OUT [--scale N] [--from T] [--to T] [--gif-once]] SCRIPT\n"
    "       turfwick-headless --room";

const char* const help =
    "Runs the game on a virtual clock, driven by SCRIPT (- for standard input),\n"
    "and writes what it shows and sounds.\n"
    "\n"
    "  --start HH:MM:SS.CC  the time of day at the start (default: the script's\n"
    "                       start line, else 12:00:00.00); HH:MM:SS+N gives N\n"
    "                       timer counts into the second\n"
    "  --max-ticks N        end with status 3 at tick N (default 200000 past the\n"
    "                       script's last tick)\n"
    "  --sound-log FILE     each tone and pause as CSV start,frequency,length\n"
    "  --wav FILE           the sound as 16-bit mono WAV at 44100 Hz\n"
    "  --end-screen FILE    the screen's bytes as the run ends (for tests)\n"
    "  --end-state FILE     the game's variables as JSON as the run ends\n"
    "  --gif OUT            an animated GIF of the run, each frame for its exact\n"
    "                       length, looping forever\n"
    "  --scale N            the GIF's pixels N x N (1 to 8)\n"
    "  --from T, --to T     the GIF from tick T, up to tick T\n"
    "  --gif-once           the GIF plays once\n"
    "  --room               a network room's game, stepped by turfwick-server on\n"
    "                       standard input (no other option)\n"
    "  --help               show this help and end\n"
    "  --version            show the version and end\n"
    "\n"
    "SCRIPT holds one command a line (# starts a comment), T a tick of the\n"
    "18.2 Hz clock:\n"
    "  start HH:MM:SS+N     the time of day at the start, first\n"
    "  at T key NAME...     press keys: Enter (Return) Esc Up Down Left Right\n"
    "                       Home End PgUp PgDn Space, a character, char:N, scan:N\n"
    "  at T+C key NAME...   press keys C timer counts after tick T, in a wait a\n"
    "                       key may end (recordings write these)\n"
    "  at T snapshot FILE   the screen as an indexed PNG with the palette\n"
    "  at T palette FILE    256 lines \"index red green blue\" (6-bit)\n"
    "  at T state FILE      the game's variables as JSON\n"
    "  at T stop            end the run\n"
    "A file name in double quotes may hold blanks.\n"
    "\n"
    "Exit status: 0 at the program's end or stop; 1 on a stop of the services or\n"
    "a file that cannot be written; 2 for a bad command line or script; 3 at\n"
    "--max-ticks; 4 when the program ended before every line ran.\n";

// Thrown for a command line or an output path that is turned down before the run; run_headless
// prints it after the program's name and returns 2.
struct Refusal {
  std::string message;
};

// --help and --version: the text for standard output, and status 0.
struct Told {
  std::string text;
};

// Reads the arguments from left to right and throws at the first that settles the matter: `--help
// --bogus` shows the help, while `--bogus --help` is refused. Checks that need more than one
// option wait until after the loop, so the options may come in any order.
Options parse_options(int argc, char** argv, const Game& game) {
  Options options;
  bool have_script = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") throw Told{std::string(usage) + "\n" + help};
    if (argument == "--version") throw Told{std::string("turfwick-headless ") + game.version + "\n"};
    // Takes the next argument and moves `i` past it, so the loop never reads a value as an option.
    // Whatever stands there is the value, a leading dash included: `--wav --gif` names a file
    // called --gif.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Refusal{shown_text(argument, 40) + " needs a value\n" + usage};
      return argv[++i];
    };
    if (argument == "--start") {
      const std::string text = value();
      options.start = parse_time_of_day(text);
      if (!options.start)
        throw Refusal{"--start takes a time of day HH:MM:SS or HH:MM:SS.CC (or HH:MM:SS+N), not " +
                      shown_text(text, 40, "'")};
    } else if (argument == "--max-ticks") {
      const std::string text = value();
      std::int64_t ticks = 0;
      // from_chars reports a number too large for 64 bits as an error and stops at the first byte
      // that is no digit, so comparing `end` refuses "12x". It does accept a minus sign, hence the
      // test for a negative number.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
      if (error != std::errc{} || end != text.data() + text.size() || ticks < 0 || ticks > largest_max_ticks)
        throw Refusal{"--max-ticks takes a whole number from 0 to " + std::to_string(largest_max_ticks) +
                      ", not " + shown_text(text, 40, "'")};
      options.max_ticks = ticks;
    } else if (argument == "--sound-log") {
      options.sound_log = value();
      options.given.insert(argument);
    } else if (argument == "--wav") {
      options.wav = value();
      options.given.insert(argument);
    } else if (argument == "--gif") {
      options.gif = value();
      options.given.insert(argument);
    } else if (argument == "--scale" || argument == "--from" || argument == "--to") {
      const std::string text = value();
      const bool scale = argument == "--scale";
      std::int64_t number = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      // The three options share this branch and differ in their range: --scale takes 1 to 8,
      // --from and --to take 0 to the largest tick.
      const std::int64_t highest = scale ? largest_gif_scale : largest_max_ticks;
      if (error != std::errc{} || end != text.data() + text.size() || number < (scale ? 1 : 0) || number > highest)
        throw Refusal{argument + " takes a whole number from " + (scale ? "1" : "0") + " to " +
                      std::to_string(highest) + ", not " + shown_text(text, 40, "'")};
      if (scale) options.gif_options.scale = static_cast<int>(number);
      if (argument == "--from") options.gif_options.from = number;
      if (argument == "--to") options.gif_options.to = number;
      options.gif_framing = true;
    } else if (argument == "--gif-once") {
      options.gif_options.loop = false;
      options.gif_framing = true;
    } else if (argument == "--end-screen") {
      options.end_screen = value();
      options.given.insert(argument);
    } else if (argument == "--end-state") {
      options.end_state = value();
      options.given.insert(argument);
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw Refusal{"unknown option " + shown_text(argument, 40) + "\n" + usage};
    } else if (have_script) {
      throw Refusal{std::string("more than one script given\n") + usage};
    } else {
      // A lone "-" comes here too, as the option test above wants more than one character; it
      // stands for standard input.
      options.script = argument;
      have_script = true;
    }
  }
  if (!have_script) throw Refusal{usage};
  if (options.gif_framing && options.gif.empty())
    throw Refusal{std::string("--scale, --from, --to and --gif-once shape the GIF of --gif OUT\n") + usage};
  // An equal pair is refused as well, since it would leave no time to show. As --from is 0 unless
  // given, `--to 0` never passes.
  if (options.gif_options.to && *options.gif_options.to <= options.gif_options.from)
    throw Refusal{"--to must come after --from"};
  return options;
}

// The output options given, each with its option's name; an empty name too,
// which `given` tells apart from an option not given.
std::vector<NamedFile> output_options(const Options& options) {
  std::vector<NamedFile> outputs;
  // The first pair is spelled out because the list takes its element type from it; the braces
  // after it are converted to that type. The pairs hold pointers, so the names are copied only for
  // the options that were given.
  for (const auto& [name, path] : {std::pair{"--sound-log", &options.sound_log}, {"--wav", &options.wav},
                                   {"--end-screen", &options.end_screen}, {"--end-state", &options.end_state},
                                   {"--gif", &options.gif}})
    if (options.given.count(name)) outputs.push_back({name, *path});
  return outputs;
}

// Every file the run would write must be one it may write, and none the
// script itself or another output option; refused before anything runs.
void refuse_unwritable_outputs(const Options& options, const Script& script) {
  // Outputs are judged in two rounds, first the options by themselves, then each script line's
  // file, so that a refusal about a line can begin with the script's name and line number.
  const std::vector<NamedFile> outputs = output_options(options);
  for (const NamedFile& output : outputs) {
    if (output.path.empty()) throw Refusal{output.named_by + " takes a file name, not an empty one"};
    if (auto reason = unwritable_reason(output.path))
      throw Refusal{"cannot write " + shown_path(output.path) + ": " + *reason};
  }
  const std::vector<NamedFile> script_file = {{"the script", options.script}};
  if (const std::string clash = clashing_files(script_file, outputs); !clash.empty()) throw Refusal{clash};
  for (const ScriptCommand& command : script.commands) {
    // These two kinds write no file, so they have no path to judge.
    if (command.kind == ScriptCommand::Kind::keys || command.kind == ScriptCommand::Kind::stop) continue;
    const std::string where = shown_path(options.script) + ':' + std::to_string(command.line) + ": ";
    if (auto reason = unwritable_reason(command.path))
      throw Refusal{where + "cannot write " + shown_path(command.path) + ": " + *reason};
    // Each line's file is compared with the script and the options, starting from a fresh copy of
    // the list, but not with other lines' files. Two lines may therefore name one file, and the
    // later write replaces the earlier.
    std::vector<NamedFile> line_and_options = outputs;
    line_and_options.insert(line_and_options.begin(), {"line " + std::to_string(command.line), command.path});
    if (const std::string clash = clashing_files(script_file, line_and_options); !clash.empty())
      throw Refusal{where + clash};
  }
}

// Carries out the script's commands as virtual time reaches their moments.
class ScriptPlayer {
 public:
  // The host and the game are kept by reference and must outlive the player; in play the host is
  // declared before it and the game belongs to the caller.
  ScriptPlayer(const Script& script, HeadlessHost& host, const Game& game, std::int64_t max_ticks)
      : schedule_(script.commands), host_(host), game_(game), max_ticks_(max_ticks) {}

  // Does what the script asks at one tick. The limit is tested before any command, and the tick
  // equal to max_ticks_ still runs: with a limit of 100, tick 100 is played and tick 101 ends the
  // run. A file that cannot be written throws ProgramEnd out of the loop, and the tick's remaining
  // commands are dropped.
  void run_tick(std::int64_t tick) {
    if (tick > max_ticks_)
      throw ProgramEnd{3, "the run reached --max-ticks (" + std::to_string(max_ticks_) + " ticks)"};
    // A stop is only noted in the loop and thrown after it, so a snapshot listed after the stop at
    // the same tick is still written.
    bool stop_here = false;
    for (const ScriptCommand* command : schedule_.due_at_tick(tick)) {
      switch (command->kind) {
        case ScriptCommand::Kind::keys:
          for (const auto& key : command->keys) host_.press(key);
          break;
        case ScriptCommand::Kind::snapshot:
          write_whole_file_or_end(command->path, screen_png(screen));
          break;
        case ScriptCommand::Kind::palette:
          write_whole_file_or_end(command->path, palette_text(screen.palette));
          break;
        case ScriptCommand::Kind::state:
          write_whole_file_or_end(command->path, game_.state_json());
          break;
        case ScriptCommand::Kind::stop:
          stop_here = true;
          break;
      }
    }
    if (stop_here) throw ProgramEnd{0, {}};
  }

  // Presses the keys of a command placed between two ticks, if one falls before `until`, and
  // returns its moment on the host's clock. The script counts such offsets from the tick, so
  // `until` is converted to that measure and the answer back. With now 1000 and 300 counts since
  // the tick, the tick was at 700; an `until` of 1200 becomes 500, and a key at offset 450 gives
  // 1150.
  std::optional<TimerCount> hand_over_keys(TimerCount until) {
    const TimerCount tick_moment = host_.now() - host_.since_tick();
    const ScriptCommand* command = schedule_.keys_within(host_.ticks(), until - tick_moment);
    if (!command) return std::nullopt;
    for (const auto& key : command->keys) host_.press(key);
    return tick_moment + *command->within_tick;
  }

  std::vector<int> lines_left() const { return schedule_.lines_left(); }

 private:
  ScriptSchedule schedule_;
  HeadlessHost& host_;
  const Game& game_;
  std::int64_t max_ticks_;
};

// "lines 4, 9 and 12" of a script, for a message; past the first few, a count.
std::string line_list(const std::vector<int>& lines) {
  // Up to six lines are all named, and from seven on only the first five, so the text never ends
  // in "and 1 more": seven lines end in "and 2 more".
  constexpr std::size_t named = 5;
  std::string text = lines.size() == 1 ? "line " : "lines ";
  const std::size_t shown = lines.size() > named + 1 ? named : lines.size();
  for (std::size_t i = 0; i < shown; ++i) {
    // The " and " goes before the very last line of the whole list; in a shortened list that one
    // is not reached, and the count below brings its own.
    if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  if (shown < lines.size()) text += " and " + std::to_string(lines.size() - shown) + " more";
  return text;
}

// Runs the game once and returns the exit status. Whatever ends the run is caught and kept in
// `end`, so the output files are written after a failed or cut-off run too, and the messages come
// last.
int play(const Options& options, const Script& script, const Game& game) {
  HeadlessHost host(options.start.value_or(script.start.value_or(noon)));
  install_host(&host);
  // Sound is recorded only when a file will hold it, and recording must be on before the game
  // starts so that its first tones are included.
  const bool recording = !options.sound_log.empty() || !options.wav.empty();
  if (recording) record_sound();

  std::int64_t max_ticks = default_max_ticks;
  if (options.max_ticks) {
    max_ticks = *options.max_ticks;
  } else if (!script.commands.empty()) {
    // The last command stands for the end of the script, which relies on the commands being in
    // tick order. A last command at tick 300000 gives a limit of 500000; a script with no commands
    // keeps 200000.
    max_ticks = std::min(largest_max_ticks, script.commands.back().tick + default_max_ticks);
  }
  ScriptPlayer player(script, host, game, max_ticks);
  std::optional<GifRecording> gif;
  if (!options.gif.empty()) gif.emplace(options.gif_options);
  host.on_tick = [&](std::int64_t tick) {
    // The GIF sees each tick as a snapshot at it would.
    if (gif) gif->see(tick, host.now(), screen);
    player.run_tick(tick);
  };
  host.on_key_wait = [&](TimerCount until) { return player.hand_over_keys(until); };

  ProgramEnd end;
  try {
    // Tick 0 is played by hand, before the game's first instruction. Keys given for it are already
    // pressed when the game starts, a snapshot shows the screen as it was before the game, and a
    // stop ends the run without starting it.
    if (gif) gif->see(0, 0, screen);
    player.run_tick(0);
    game.main_program();
  } catch (const ProgramEnd& ended) {
    end = ended;
  } catch (const std::bad_alloc&) {
    end = {1, "Out of memory"};
  }
  // Both hooks refer to locals of this function that are destroyed before the host is. Clearing
  // them also keeps the script from going on while the outputs are made.
  host.on_tick = nullptr;
  host.on_key_wait = nullptr;
  try {
    // The first file that fails throws, and those after it are not written.
    if (!options.sound_log.empty()) write_whole_file_or_end(options.sound_log, sound_log_csv());
    if (!options.wav.empty()) write_whole_file_or_end(options.wav, sound_wav());
    if (!options.end_screen.empty()) write_whole_file_or_end(options.end_screen, screen_bytes(screen));
    if (!options.end_state.empty()) write_whole_file_or_end(options.end_state, game.state_json());
    if (gif) {
      // The host's clock still stands where the run ended, which gives the last frame its length.
      // No bytes come back when the first tick wanted was never reached, as with --from 500 in a
      // run that ended at tick 300.
      const std::string bytes = gif->finish(host.now());
      if (bytes.empty()) throw ProgramEnd{1, "no GIF: the run ended before tick " + std::to_string(options.gif_options.from)};
      write_whole_file_or_end(options.gif, bytes);
    }
  } catch (const ProgramEnd& failed) {
    // A failed output replaces a normal end or a run cut off at the limit. Any other status
    // already tells of a failure, and that first cause is the one reported.
    if (end.status == 0 || end.status == 3) end = failed;
  } catch (const std::bad_alloc&) {
    if (end.status == 0 || end.status == 3) end = {1, "Out of memory"};
  }
  if (!end.message.empty()) std::cerr << "turfwick-headless: " << end.message << '\n';
  // Lines that never ran are listed whatever the ending was, but status 4 only takes the place of
  // 0; a run stopped by --max-ticks still returns 3.
  if (const auto left = player.lines_left(); !left.empty()) {
    std::cerr << "turfwick-headless: " << shown_path(options.script) << ": " << line_list(left)
              << " never ran: the program ended first\n";
    if (end.status == 0) end.status = 4;
  }
  return end.status;
}

}  // namespace

int run_headless(int argc, char** argv, const Game& game) {
  // Room mode counts only as the sole argument. Next to others it goes on to parse_options, which
  // turns it down as an unknown option.
  if (argc == 2 && std::string_view(argv[1]) == "--room") return run_room(game, std::cin, std::cout);
  Options options;
  Script script;
  try {
    options = parse_options(argc, argv, game);
    auto parsed = parse_script(read_script_file(options.script), largest_max_ticks);
    // A script error is printed as FILE:LINE: what, without the program's name in front, unlike
    // the refusals below.
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
      std::cerr << shown_path(options.script) << ':' << error->line << ": " << error->what << '\n';
      return 2;
    }
    script = std::move(std::get<Script>(parsed));
    // This has to follow the parsing, since the script's lines name files too, and come before
    // play, so that a refused path leaves nothing run or written.
    refuse_unwritable_outputs(options, script);
  } catch (const Told& told) {
    std::cout << told.text;
    return 0;
  } catch (const Refusal& refusal) {
    std::cerr << "turfwick-headless: " << refusal.message << '\n';
    return 2;
  } catch (const ScriptFileError& error) {
    std::cerr << "turfwick-headless: " << error.message << '\n';
    return 2;
  } catch (const std::bad_alloc&) {
    std::cerr << "turfwick-headless: " << shown_path(options.script) << ": not enough memory to read the script\n";
    return 2;
  }
  // Called before play, where the first temporary files are made, so that a signal during the run
  // leaves no partial file behind.
  remove_partial_files_on_signals();
  try {
    return play(options, script, game);
  } catch (const std::bad_alloc&) {
    // play handles a lack of memory in the game and in the outputs itself; this catches one in its
    // setup or while its closing messages are built.
    std::cerr << "turfwick-headless: Out of memory\n";
    return 1;
  }
}

}  // namespace platform
