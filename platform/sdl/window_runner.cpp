#include "platform/sdl/window_runner.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "platform/pacing.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/key_text.h"
#include "platform/sdl/real_host.h"
#include "platform/sdl/window.h"
#include "platform/services.h"

namespace platform::sdl {

namespace {

// How long a stop's message stays in the window, unless a key or a close
// comes first.
constexpr Uint32 stop_message_ms = 2000;

// How long a quit request waits for the game thread to leave; it leaves at
// its next wait or service call, normally within a tick.
constexpr auto quit_grace = std::chrono::milliseconds(200);

int fail(const std::string& cause) {
  std::fprintf(stderr, "turfwick: %s\n", cause.c_str());
  return 1;
}

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Why the display could not be used, naming it when there is one.
std::string display_failure(const std::string& reason) {
  if (!is_set("DISPLAY")) return "no display: DISPLAY is not set (" + reason + ")";
  return std::string("cannot open the display '") + std::getenv("DISPLAY") + "': " + reason;
}

// SDL falls back to a driver without a screen when there is no display; that
// is no display, unless someone asked for that driver by name.
bool shows_nothing(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

// Returns why no display can be used, or nothing.
std::string open_display() {
  const bool driver_asked = is_set("SDL_VIDEODRIVER");
  if (!driver_asked) {
    if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) return "no display: DISPLAY is not set";
    // An X display alone: no detour through drivers that would only print
    // their own complaints before failing.
    if (!is_set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return display_failure(SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_asked && driver && shows_nothing(driver)) {
    SDL_Quit();
    return display_failure(std::string("only the \"") + driver + "\" video driver works");
  }
  return {};
}

sigset_t quit_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// SIGINT and SIGTERM are blocked in every thread and taken here, so that they
// reach the event loop whichever thread the system picks.
class SignalWatcher {
 public:
  SignalWatcher() {
    thread_ = std::thread([this] {
      const sigset_t signals = quit_signals();
      int signal = 0;
      while (sigwait(&signals, &signal) == 0 && !stopping_) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
  }
  ~SignalWatcher() {
    stopping_ = true;
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
  }

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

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

// The game thread: runs the game and tells the event loop how it ended.
void run_game(const std::function<void()>& main_program, Uint32 game_over) {
  ProgramEnd end;
  try {
    main_program();
  } catch (const ProgramEnd& ended) {
    end = ended;
  } catch (const std::bad_alloc&) {
    end = {1, "Out of memory"};
  }
  if (end.status != 0) {
    std::fprintf(stderr, "turfwick: %s\n", end.message.c_str());
    print_stop_message(end.message);
  }
  SDL_Event event{};
  event.type = game_over;
  event.user.code = end.status;
  SDL_PushEvent(&event);
}

class Session {
 public:
  Session(Window& window, RealHost& host, Uint32 first_event)
      : window_(window), host_(host), frame_ready_(first_event), game_over_(first_event + 1) {
    host_.on_present = [this] {
      // One wake-up at a time: the window takes the newest frame anyway.
      if (frame_event_pending_.exchange(true)) return;
      SDL_Event event{};
      event.type = frame_ready_;
      if (SDL_PushEvent(&event) != 1) frame_event_pending_ = false;
    };
  }

  Uint32 game_over_event() const { return game_over_; }

  // Runs the event loop until the game is over; its exit status.
  int run() {
    for (;;) {
      SDL_Event event;
      if (!SDL_WaitEvent(&event)) {
        const std::string error = SDL_GetError();
        quit();
        return fail(error);
      }
      if (event.type == game_over_) {
        game_left_ = true;
        return event.user.code == 0 ? 0 : show_stop();
      }
      if (handle(event) == Asked::quit) return quit();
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
    switch (event.type) {
      case SDL_QUIT:
        return Asked::quit;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Asked::quit;
        window_.handle(event.window);
        return Asked::nothing;
      case SDL_KEYDOWN:
        if (toggles_fullscreen(event.key.keysym.sym, event.key.keysym.mod)) {
          if (!event.key.repeat) window_.toggle_fullscreen();
          return Asked::nothing;
        }
        if (auto key = key_text_of_press(event.key.keysym.sym, event.key.keysym.mod)) host_.press(std::move(*key));
        return Asked::key;
      case SDL_TEXTINPUT:
        for (auto& key : key_texts_of_text(event.text.text)) host_.press(std::move(key));
        return Asked::nothing;
      default:
        return Asked::nothing;
    }
  }

  // Asks the game to leave and gives it a moment; the program ends with 0
  // either way.
  int quit() {
    host_.request_quit();
    const auto until = std::chrono::steady_clock::now() + quit_grace;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      SDL_Event event;
      if (left.count() <= 0 || !SDL_WaitEventTimeout(&event, static_cast<int>(left.count()) + 1)) break;
      if (event.type == game_over_) {
        game_left_ = true;
        break;
      }
    }
    return 0;
  }

  // The stop's message stays in the window a moment, or until a key or close.
  int show_stop() {
    const Uint32 until = SDL_GetTicks() + stop_message_ms;
    for (;;) {
      const Uint32 now = SDL_GetTicks();
      SDL_Event event;
      if (now >= until || !SDL_WaitEventTimeout(&event, static_cast<int>(until - now))) break;
      if (const Asked asked = handle(event); asked == Asked::quit || asked == Asked::key) break;
    }
    return 1;
  }

  Window& window_;
  RealHost& host_;
  const Uint32 frame_ready_, game_over_;
  std::atomic<bool> frame_event_pending_{false};
  Frame frame_;
  std::uint64_t frame_serial_ = 0;
  bool game_left_ = false;
};

}  // namespace

int run_window(const std::function<void()>& main_program) {
  const sigset_t signals = quit_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts: all of them inherit it
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Without this SDL draws the window's pixels through an OpenGL renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  if (const std::string cause = open_display(); !cause.empty()) return fail(cause);
  std::optional<Window> window;
  try {
    window.emplace();
  } catch (const WindowError& error) {
    SDL_Quit();
    return fail(error.what());
  }
  const Uint32 first_event = SDL_RegisterEvents(2);
  RealHost host;
  install_host(&host);
  start_audio();
  int status = 0;
  {
    SignalWatcher signal_watcher;
    Session session(*window, host, first_event);
    std::thread game(run_game, std::cref(main_program), session.game_over_event());
    status = session.run();
    if (!session.game_left()) {
      // The game did not come to a wait in time: end without it.
      std::fflush(nullptr);
      std::_Exit(status);
    }
    game.join();
  }
  stop_audio();
  install_host(nullptr);
  window.reset();
  SDL_Quit();
  return status;
}

}  // namespace platform::sdl
