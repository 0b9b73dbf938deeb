#include "platform/headless/runner.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>

#include "platform/headless/headless_host.h"
#include "platform/headless/output_files.h"
#include "platform/headless/script.h"
#include "platform/frame_buffer.h"
#include "platform/headless/shown_text.h"
#include "platform/sound_recording.h"

namespace platform {

namespace {

constexpr std::int64_t default_max_ticks = 200'000;
constexpr std::int64_t largest_max_ticks = 1'000'000'000;
constexpr std::size_t largest_script = 64u << 20;

struct Options {
  TimerCount start = 12 * 3600 * timer_hz;
  std::int64_t max_ticks = default_max_ticks;
  std::string sound_log, wav, script;
};

const char* const usage =
    "usage: turfwick-headless [--start HH:MM:SS.CC] [--max-ticks N] [--sound-log FILE] [--wav FILE] SCRIPT";

const char* const help =
    "Runs the game on a virtual clock, driven by SCRIPT (- for standard input),\n"
    "and writes what it shows and sounds.\n"
    "\n"
    "  --start HH:MM:SS.CC  the time of day at the start (default 12:00:00.00)\n"
    "  --max-ticks N        stop with status 3 past N ticks (default 200000)\n"
    "  --sound-log FILE     each tone and pause as CSV start,frequency,length\n"
    "  --wav FILE           the sound as 16-bit mono WAV at 44100 Hz\n"
    "  --help               show this help and end\n"
    "  --version            show the version and end\n"
    "\n"
    "SCRIPT holds one command a line (# starts a comment), T a tick of the\n"
    "18.2 Hz clock:\n"
    "  at T key NAME...     press keys: enter esc up down left right home end\n"
    "                       pgup pgdn space, a character, char:N, scan:N\n"
    "  at T snapshot FILE   the screen as an indexed PNG with the palette\n"
    "  at T palette FILE    256 lines \"index red green blue\" (6-bit)\n"
    "  at T state FILE      the game's variables as JSON\n"
    "  at T stop            end the run\n"
    "\n"
    "Exit status: 0 at the program's end or stop; 1 on a stop of the services or\n"
    "a file that cannot be written; 2 for a bad command line or script; 3 past\n"
    "--max-ticks.\n";

struct Refusal {
  std::string message;
};

// --help and --version: the text for standard output, and status 0.
struct Told {
  std::string text;
};

Options parse_options(int argc, char** argv, const Game& game) {
  Options options;
  bool have_script = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") throw Told{std::string(usage) + "\n" + help};
    if (argument == "--version") throw Told{std::string("turfwick-headless ") + game.version + "\n"};
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Refusal{shown_text(argument, 40) + " needs a value\n" + usage};
      return argv[++i];
    };
    if (argument == "--start") {
      const std::string text = value();
      const auto start = parse_time_of_day(text);
      if (!start) throw Refusal{"--start takes a time of day HH:MM:SS or HH:MM:SS.CC, not " + shown_text(text, 40, "'")};
      options.start = *start;
    } else if (argument == "--max-ticks") {
      const std::string text = value();
      std::int64_t ticks = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
      if (error != std::errc{} || end != text.data() + text.size() || ticks < 0 || ticks > largest_max_ticks)
        throw Refusal{"--max-ticks takes a whole number from 0 to " + std::to_string(largest_max_ticks) +
                      ", not " + shown_text(text, 40, "'")};
      options.max_ticks = ticks;
    } else if (argument == "--sound-log") {
      options.sound_log = value();
    } else if (argument == "--wav") {
      options.wav = value();
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw Refusal{"unknown option " + shown_text(argument, 40) + "\n" + usage};
    } else if (have_script) {
      throw Refusal{std::string("more than one script given\n") + usage};
    } else {
      options.script = argument;
      have_script = true;
    }
  }
  if (!have_script) throw Refusal{usage};
  return options;
}

std::string read_script(const std::string& path) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) throw Refusal{"cannot read " + shown_path(path) + ": " + std::strerror(errno)};
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > largest_script) {
      if (file != stdin) std::fclose(file);
      throw Refusal{shown_path(path) + ": the script is larger than " + std::to_string(largest_script >> 20) + " MiB"};
    }
  }
  const bool failed = std::ferror(file);
  const int error = errno;
  if (file != stdin) std::fclose(file);
  if (failed) throw Refusal{"cannot read " + shown_path(path) + ": " + std::strerror(error)};
  return text;
}

// Every file the run would write must be one it may write; refused before
// anything runs.
void refuse_unwritable_outputs(const Options& options, const Script& script) {
  for (const std::string* option : {&options.sound_log, &options.wav}) {
    if (option->empty()) continue;
    if (auto reason = unwritable_reason(*option))
      throw Refusal{"cannot write " + shown_path(*option) + ": " + *reason};
  }
  for (const ScriptCommand& command : script) {
    if (command.kind == ScriptCommand::Kind::keys || command.kind == ScriptCommand::Kind::stop) continue;
    if (auto reason = unwritable_reason(command.path))
      throw Refusal{shown_path(options.script) + ':' + std::to_string(command.line) + ": cannot write " +
                    shown_path(command.path) + ": " + *reason};
  }
}

// Carries out the script's commands as virtual time reaches their ticks.
class ScriptPlayer {
 public:
  ScriptPlayer(const Script& script, HeadlessHost& host, const Game& game, std::int64_t max_ticks)
      : script_(script), host_(host), game_(game), max_ticks_(max_ticks) {}

  void run_tick(std::int64_t tick) {
    if (tick > max_ticks_)
      throw ProgramEnd{3, "the run passed --max-ticks (" + std::to_string(max_ticks_) + " ticks)"};
    bool stop_here = false;
    for (; next_ < script_.size() && script_[next_].tick <= tick; ++next_) {
      const ScriptCommand& command = script_[next_];
      switch (command.kind) {
        case ScriptCommand::Kind::keys:
          for (const auto& key : command.keys) host_.press(key);
          break;
        case ScriptCommand::Kind::snapshot:
          write_file(command.path, screen_png(screen));
          break;
        case ScriptCommand::Kind::palette:
          write_file(command.path, palette_text(screen.palette));
          break;
        case ScriptCommand::Kind::state:
          write_file(command.path, game_.state_json());
          break;
        case ScriptCommand::Kind::stop:
          stop_here = true;
          break;
      }
    }
    if (stop_here) throw ProgramEnd{0, {}};
  }

 private:
  const Script& script_;
  HeadlessHost& host_;
  const Game& game_;
  std::int64_t max_ticks_;
  std::size_t next_ = 0;
};

int play(const Options& options, const Script& script, const Game& game) {
  HeadlessHost host(options.start);
  install_host(&host);
  const bool recording = !options.sound_log.empty() || !options.wav.empty();
  if (recording) record_sound();

  ScriptPlayer player(script, host, game, options.max_ticks);
  host.on_tick = [&](std::int64_t tick) { player.run_tick(tick); };

  ProgramEnd end;
  try {
    player.run_tick(0);
    game.main_program();
  } catch (const ProgramEnd& ended) {
    end = ended;
  } catch (const std::bad_alloc&) {
    end = {1, "Out of memory"};
  }
  host.on_tick = nullptr;
  try {
    if (!options.sound_log.empty()) write_file(options.sound_log, sound_log_csv());
    if (!options.wav.empty()) write_file(options.wav, sound_wav());
  } catch (const ProgramEnd& failed) {
    if (end.status == 0 || end.status == 3) end = failed;
  } catch (const std::bad_alloc&) {
    if (end.status == 0 || end.status == 3) end = {1, "Out of memory"};
  }
  if (!end.message.empty()) std::cerr << "turfwick-headless: " << end.message << '\n';
  return end.status;
}

}  // namespace

int run_headless(int argc, char** argv, const Game& game) {
  Options options;
  Script script;
  try {
    options = parse_options(argc, argv, game);
    const std::string text = read_script(options.script);
    auto parsed = parse_script(text, options.max_ticks);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
      std::cerr << shown_path(options.script) << ':' << error->line << ": " << error->what << '\n';
      return 2;
    }
    script = std::move(std::get<Script>(parsed));
    refuse_unwritable_outputs(options, script);
  } catch (const Told& told) {
    std::cout << told.text;
    return 0;
  } catch (const Refusal& refusal) {
    std::cerr << "turfwick-headless: " << refusal.message << '\n';
    return 2;
  } catch (const std::bad_alloc&) {
    std::cerr << "turfwick-headless: " << shown_path(options.script) << ": not enough memory to read the script\n";
    return 2;
  }
  remove_partial_files_on_signals();
  try {
    return play(options, script, game);
  } catch (const std::bad_alloc&) {
    std::cerr << "turfwick-headless: Out of memory\n";
    return 1;
  }
}

}  // namespace platform
