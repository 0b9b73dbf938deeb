#include "platform/sdl/window_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/files/file_clashes.h"
#include "platform/files/recording_file.h"
#include "platform/files/script_file.h"
#include "platform/files/whole_file.h"
#include "platform/frame/screen_bytes.h"
#include "platform/pacing.h"
#include "platform/run.h"
#include "platform/script/script.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/desktop_places.h"
#include "platform/sdl/display.h"
#include "platform/sdl/end_watchdog.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/key_text.h"
#include "platform/sdl/network_play.h"
#include "platform/sdl/network_window_host.h"
#include "platform/sdl/message_line.h"
#include "platform/sdl/quit_signals.h"
#include "platform/sdl/real_host.h"
#include "platform/sdl/standard_descriptors.h"
#include "platform/sdl/stepped_window_host.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_controls.h"
#include "platform/sdl/x_server_loss.h"
#include "platform/services.h"
#include "platform/shown_text.h"

namespace platform::sdl {

namespace {

using std::chrono::steady_clock;

// How long a stop's message stays in the window, unless a key or a close
// comes first.
constexpr auto stop_message_time = std::chrono::seconds(2);

// How long a quit request waits for the game thread to leave; it leaves at
// its next wait or service call, normally within a tick.
constexpr auto quit_grace = std::chrono::milliseconds(200);

// Ends the event loop as a closed window does.
void push_quit_event(EventWait& events) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  events.push(quit);
}

// The stop's message in the window, where a text screen would print it: the
// bottom row, in the default white.
void print_stop_message(const std::string& message) {
  try {
    set_text_colour(15);
    locate_cursor(25, 1);
    print_text(message.substr(0, 40), false);
    present_if_changed();
  } catch (const ProgramEnd&) {
  }
}

// How a network session ended, said once: a quit in the menu (the room's,
// or the local game's own) is status 0 with a line; the rest is the host's.
// A local failure stands: only a local end of status 0 gives way to the
// session's, which after the room's QUIT would say 0.
ProgramEnd network_end(NetworkWindowHost& host, ProgramEnd end) {
  if (host.out_of_step()) return end;
  if (end.status == 0 && end.message.empty()) host.wait_for_the_rooms_end(std::chrono::seconds(2));
  if (const auto session_end = host.end(); session_end && end.status == 0)
    end = ProgramEnd{session_end->status, session_end->line};
  if (end.status == 0) {
    print_message(end.message.empty() ? "the session is over: QUIT in the menu" : end.message);
    end.message.clear();
  }
  return end;
}

// The game thread: runs the game and tells the event loop how it ended.
void run_game(const Game& game, const WindowOptions& options, EventWait& events, Uint32 game_over,
              NetworkWindowHost* network) {
  ProgramEnd end = run_to_end(game.main_program);
  if (network) end = network_end(*network, end);
  try {
    // What --end-screen and --end-state ask for, as the game left it.
    if (!options.end_screen.empty()) write_whole_file_or_end(options.end_screen, screen_bytes(screen));
    if (!options.end_state.empty()) write_whole_file_or_end(options.end_state, game.state_json());
  } catch (const ProgramEnd& failed) {
    if (end.status == 0) end = failed;
  }
  // A desync is said once the recordings are kept; in the window too when
  // the program does not start again.
  const auto out = network ? network->out_of_step() : std::nullopt;
  if (end.status != 0 && !(out && starts_again_after_desync_at(out->tick))) {
    if (!out) print_message(end.message);
    print_stop_message(end.message);
  }
  SDL_Event event{};
  event.type = game_over;
  event.user.code = end.status;
  events.push(event);
}

class EventLoop {
 public:
  EventLoop(Window& window, EventWait& events, WindowLink& host, WindowControls& controls, Uint32 first_event)
      : window_(window),
        events_(events),
        host_(host),
        controls_(controls),
        frame_ready_(first_event),
        game_over_(first_event + 1),
        card_changed_(first_event + 2) {
    host_.on_present = [this] {
      // One wake-up at a time: the window takes the newest frame anyway.
      if (frame_event_pending_.exchange(true)) return;
      SDL_Event event{};
      event.type = frame_ready_;
      if (!events_.push(event)) frame_event_pending_ = false;
    };
    host_.on_card = [this] {
      if (card_event_pending_.exchange(true)) return;
      SDL_Event event{};
      event.type = card_changed_;
      if (!events_.push(event)) card_event_pending_ = false;
    };
  }

  Uint32 game_over_event() const { return game_over_; }

  // Runs the event loop until the game is over; its exit status. Every
  // event waiting is handled before the window draws again, so a storm of
  // resizes costs one redraw, at the last size.
  int run() {
    for (;;) {
      SDL_Event event;
      // A mark over the picture that is to go in time wakes the loop then.
      if (const auto mark_end = window_.level_mark_end()) {
        if (!events_.wait_until(*mark_end, event)) {
          window_.end_level_mark(steady_clock::now());
          continue;
        }
      } else if (!events_.wait(event)) {
        const std::string error = SDL_GetError();
        quit();
        print_message(error);
        return 1;
      }
      do {
        if (event.type == game_over_) {
          game_left_ = true;
          return event.user.code == 0 ? 0 : show_stop();
        }
        if (handle(event) == Asked::quit) return quit();
      } while (events_.next_waiting(event));
      window_.catch_up();
    }
  }

  // True when the game thread has ended within the grace time.
  bool game_left() const { return game_left_; }

 private:
  enum class Asked { nothing, quit, key };

  Asked handle(const SDL_Event& event) {
    if (event.type == frame_ready_) {
      frame_event_pending_ = false;
      if (host_.take_frame(frame_, frame_serial_)) window_.show(frame_);
      return Asked::nothing;
    }
    if (event.type == card_changed_) {
      card_event_pending_ = false;
      controls_.card_changed();
      return Asked::nothing;
    }
    switch (event.type) {
      case SDL_QUIT:
        return Asked::quit;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Asked::quit;
        window_.handle(event.window);
        controls_.window_event(event.window);
        return Asked::nothing;
      case SDL_KEYDOWN:
        controls_.key_down(event.key);
        return Asked::key;
      case SDL_TEXTINPUT:
        controls_.text(event.text);
        return Asked::nothing;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        controls_.controller_event(event);
        return Asked::nothing;
      default:
        return Asked::nothing;
    }
  }

  // Asks the game to leave and gives it a moment; the program ends with 0
  // either way.
  int quit() {
    host_.request_quit();
    const auto until = steady_clock::now() + quit_grace;
    SDL_Event event;
    while (events_.wait_until(until, event)) {
      if (event.type == game_over_) {
        game_left_ = true;
        break;
      }
    }
    return 0;
  }

  // The stop's message stays in the window a moment, or until a key or close.
  int show_stop() {
    const auto until = steady_clock::now() + stop_message_time;
    SDL_Event event;
    while (events_.wait_until(until, event)) {
      if (const Asked asked = handle(event); asked == Asked::quit || asked == Asked::key) break;
      window_.catch_up();
    }
    return 1;
  }

  Window& window_;
  EventWait& events_;
  WindowLink& host_;
  WindowControls& controls_;
  const Uint32 frame_ready_, game_over_, card_changed_;
  std::atomic<bool> frame_event_pending_{false}, card_event_pending_{false};
  Frame frame_;
  std::uint64_t frame_serial_ = 0;
  bool game_left_ = false;
};

// The host the options ask for: the host's clock as it is, or stepped for a
// recording or a replay.
struct SessionHost {
  std::optional<RecordingFile> recording;
  std::optional<Script> script;
  std::optional<RealHost> real;
  std::optional<SteppedWindowHost> stepped;
  std::optional<NetworkWindowHost> network;
  // Last, so that it goes first: its threads hand lines to the host.
  std::unique_ptr<NetworkPlay> play;

  Host& host() {
    if (network) return *network;
    return real ? static_cast<Host&>(*real) : *stepped;
  }
  WindowLink& link() {
    if (network) return *network;
    return real ? static_cast<WindowLink&>(*real) : *stepped;
  }
};

// The test hook that makes the local digest differ at one tick.
std::optional<std::int64_t> desync_tick() {
  const char* text = std::getenv("TURFWICK_NET_DESYNC_AT");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long long tick = std::strtoll(text, &end, 10);
  if (*end != '\0' || tick < 0) return std::nullopt;
  return tick;
}

// Network play's host, once the room has said where it starts.
void follow_the_room(const Game& game, SessionHost& session) {
  NetworkSession& connection = *session.play->session;
  // The lines wait in the connection until the window can hear of its cards
  // (attach, once the event loop is there).
  session.network.emplace(game, session.play->opened.start_time_of_day, session.play->opened.seat,
                          [&connection](const std::string& line) { connection.send(line); },
                          session.recording ? &*session.recording : nullptr, desync_tick());
}

// Reads the replay's script; an empty message when it is fine.
std::string read_replay(const std::string& path, std::optional<Script>& script) {
  try {
    auto parsed = parse_script(read_script_file(path), largest_tick);
    if (const auto* error = std::get_if<ScriptError>(&parsed))
      return shown_path(path) + ":" + std::to_string(error->line) + ": " + error->what;
    script = std::move(std::get<Script>(parsed));
    return {};
  } catch (const ScriptFileError& error) {
    return error.message;
  } catch (const std::bad_alloc&) {
    return shown_path(path) + ": not enough memory to read the script";
  }
}

}  // namespace

int run_window(int argc, char** argv, const Game& game) {
  open_closed_standard_descriptors();
  const CommandLine command_line =
      parse_command_line({argv + std::min(argc, 1), argv + argc}, game.version, {settings_path(), screenshot_folder()});
  std::fputs(command_line.out.c_str(), stdout);
  std::fputs(command_line.err.c_str(), stderr);
  if (command_line.exit_status) return *command_line.exit_status;
  return play_in_window(game, command_line.options);
}

int play_in_window(const Game& game, const WindowOptions& options) {
  block_quit_signals();
  std::optional<EndWatchdog> watchdog;
  watchdog.emplace();
  std::atomic<WindowLink*> running_host{nullptr};
  std::atomic<bool> quit_signalled{false};
  std::stop_source quit_stop;  // the same, for a wait that a signal must end
  std::optional<EventWait> event_wait;  // there while the host runs
  // From the first moment, so that a signal ends even a start that hangs.
  std::optional<QuitSignalWatcher> quit_signal_watcher;
  quit_signal_watcher.emplace([&] {
    watchdog->begin();
    quit_signalled = true;
    quit_stop.request_stop();
    // SDL's event queue exists once the host runs: before, the flag is all.
    if (WindowLink* host = running_host.load()) {
      host->request_quit();
      push_quit_event(*event_wait);
    }
  });
  const std::string settings_file = settings_path();
  std::string settings_problem;
  const Settings kept = read_settings(settings_file, settings_problem);
  if (!settings_problem.empty()) print_message(settings_problem);
  const Settings live = settings_for_run(kept, options);
  const std::string clash = clashing_files(
      {{"--replay", options.replay}, {"the settings file", settings_file}},
      {{"--record", options.record}, {"--end-screen", options.end_screen}, {"--end-state", options.end_state}});
  if (!clash.empty()) {
    print_message(clash);
    return 2;
  }
  for (const std::string* path : {&options.end_screen, &options.end_state}) {
    if (path->empty()) continue;
    if (auto reason = unwritable_reason(*path)) {
      print_message("cannot write " + shown_path(*path) + ": " + *reason);
      return 2;
    }
  }
  SessionHost session;
  if (!options.replay.empty()) {
    if (const std::string refusal = read_replay(options.replay, session.script); !refusal.empty()) {
      print_message(refusal);
      return 2;
    }
  }
  if (const std::string cause = open_display(); !cause.empty()) {
    print_message(cause);
    return 1;
  }
  end_once_when_the_x_server_goes();
  // Controllers are a help, not a need: without them the keyboard plays.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The room's seat is taken only once nothing here can refuse the run: a
  // seat taken and left is kept from its player for a minute, and the same
  // command run again only watches.
  if (is_network_play(options)) {
    std::optional<std::string> refused;
    if (!options.record.empty()) refused = recording_refusal(options.record);
    auto started = refused ? std::variant<std::unique_ptr<NetworkPlay>, SessionEnd>(SessionEnd{2, *refused})
                           : start_network_play(options, quit_stop.get_token());
    if (auto* end = std::get_if<SessionEnd>(&started)) {
      quit_signal_watcher.reset();
      SDL_Quit();
      print_message(end->line);
      return end->status;
    }
    session.play = std::move(std::get<std::unique_ptr<NetworkPlay>>(started));
  }
  // The recording is the recorder's before the window opens, so that a
  // second recorder of it ends at once; and only once there is a display,
  // so that a program that cannot show anything replaces no recording.
  TimerCount recording_start = 0;
  if (!options.record.empty()) {
    try {
      // The time of day is read once, as the window's own host does; in
      // network play the room's start is the session's.
      recording_start = session.play ? session.play->opened.start_time_of_day : time_of_day_now();
      session.recording.emplace(options.record, std::string("turfwick ") + game.version, recording_start,
                                print_message);
    } catch (const ProgramEnd& failed) {
      quit_signal_watcher.reset();
      SDL_Quit();
      print_message(failed.message);
      return 2;
    }
  }
  std::optional<Window> window;
  try {
    window.emplace(game.name, live);
  } catch (const WindowError& error) {
    quit_signal_watcher.reset();
    SDL_Quit();
    print_message(error.what());
    return 1;
  }
  const Uint32 first_event = SDL_RegisterEvents(3);
  try {
    if (session.play) {
      follow_the_room(game, session);
    } else if (session.recording) {
      session.stepped.emplace(*session.recording, recording_start);
    } else if (session.script) {
      session.stepped.emplace(*session.script);
    } else {
      session.real.emplace();
    }
  } catch (const ProgramEnd& failed) {
    window.reset();
    quit_signal_watcher.reset();
    SDL_Quit();
    print_message(failed.message);
    return 1;
  }
  install_host(&session.host());
  event_wait.emplace(window->x_connection());
  running_host = &session.link();
  session.link().describe_game = game.view;
  if (quit_signalled) session.link().request_quit();
  start_audio();
  int status = 0;
  {
    WindowControls controls(*window, session.link(), kept, live, settings_file);
    EventLoop events(*window, *event_wait, session.link(), controls, first_event);
    // A signal before the host ran left only the flag.
    if (quit_signalled) push_quit_event(*event_wait);
    if (session.play) session.play->session->attach(*session.network);
    controls.card_changed();
    std::thread game_thread(run_game, std::cref(game), std::cref(options), std::ref(*event_wait),
                            events.game_over_event(), session.network ? &*session.network : nullptr);
    status = events.run();
    // A change the person made is on the disk before the end is timed.
    controls.finish_writes();
    watchdog->begin();
    if (!events.game_left()) {
      // The game did not come to a wait in time: end without it.
      std::fflush(nullptr);
      std::_Exit(status);
    }
    game_thread.join();
    // No more lines, and no more cards for an event loop that is going.
    if (session.play) session.play->session.reset();
  }
  if (!stop_audio()) end_now("the sound device did not close; ended without it");
  running_host = nullptr;
  install_host(nullptr);
  window.reset();
  quit_signal_watcher.reset();  // it pushes SDL events
  SDL_Quit();
  if (session.network && session.network->out_of_step()) {
    watchdog.reset();  // this end came in order; the new program has its own
    session.recording.reset();  // the new program records the session again
    return start_again_from_the_stream(*session.play, *session.network, options);
  }
  return status;
}

}  // namespace platform::sdl
