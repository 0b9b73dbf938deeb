#include "platform/web/page_runner.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run.h"
#include "platform/script/recording_lines.h"
#include "platform/script/script.h"
#include "platform/sound/sound_recording.h"
#include "platform/web/key_text.h"
#include "platform/web/net_session.h"
#include "platform/web/page_host.h"
#include "platform/web/page_net_host.h"
#include "platform/web/page_stepped_host.h"
#include "platform/web/shared_recording.h"

namespace platform::web {

namespace {

PageSteppedHost* page_host = nullptr;
// In network play instead (#join=, #watch=, #host= in the page's link).
PageNetHost* net_host = nullptr;
NetSession* net_session = nullptr;
SteppedHost* stepped_host = nullptr;  // whichever runs
const PageHost* page_clock = nullptr;
const Game* page_game = nullptr;

EM_JS(void, toggle_fullscreen, (), { Module.turfwickToggleFullscreen(); });
EM_JS(void, set_title, (const char* title), { document.title = UTF8ToString(title); });
// A replay is heard from its start, where the browser allows it.
EM_JS(void, start_audio, (), { Module.turfwickStartAudio(); });
EM_JS(void, show_end, (int status, const char* message), { Module.turfwickEnded(status, UTF8ToString(message)); });
// The page's tests read the sound log: it is kept only when they ask.
EM_JS(int, page_keeps_sound_log, (), { return Module.turfwickKeepSoundLog ? 1 : 0; });
EM_JS(int, page_desync_at, (), { return Module.turfwickNetDesyncAt(); });

// In network play a game key goes to the room, never into the local queue;
// offline it is recorded, or in a replay dropped.
void press_game_key(std::string text) {
  if (net_host) net_host->press_from_page(text);
  else if (page_host) page_host->press_from_page(std::move(text));
}

// The room's time is everyone's: only the page's own game pauses. A pause
// asked for before the game has its host (a page opened hidden) is kept.
bool paused_on_page = false;
void set_paused(bool paused) {
  paused_on_page = paused;
  if (page_host) page_host->set_paused(paused);
}

// Returns true for keys the browser must not act on too (scrolling, ...).
EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void*) {
  const std::string key = event->key;
  const KeyModifiers modifiers{event->altKey != 0, event->ctrlKey != 0, event->metaKey != 0};
  if (toggles_fullscreen(key, modifiers)) {
    if (!event->repeat) toggle_fullscreen();
    return EM_TRUE;
  }
  if (net_session && key == "Pause") {
    if (!event->repeat) net_session->pause_pressed();
    return EM_TRUE;
  }
  auto text = key_text_of_press(key, modifiers);
  if (!text) return EM_FALSE;
  // A held key does not repeat over the network: the room would take every
  // repeat as a move of its own (as the window's client).
  if (!(net_session && event->repeat)) press_game_key(std::move(*text));
  return left_to_the_browser(key) ? EM_FALSE : EM_TRUE;
}

}  // namespace

// The page's clock starts once the replay, if any, has been read.
ProgramEnd run_offline() {
  std::optional<Script> replay = replay_from_page();
  static PageHost page;
  static std::optional<PageSteppedHost> host;
  const bool replaying = replay.has_value();
  if (replaying)
    host.emplace(page, std::move(*replay));
  else
    host.emplace(page, std::string(page_game->name) + " " + page_game->version + " on a web page");
  page_host = &*host;
  page_host->set_paused(paused_on_page);
  page_clock = &page;
  stepped_host = page_host;
  install_host(page_host);
  if (replaying) start_audio();
  return run_to_end(page_game->main_program);
}

// The game's clock starts with the room's stream.
ProgramEnd run_network_play(NetRequest request) {
  static PageHost page;
  static std::optional<NetSession> session;
  static std::optional<PageNetHost> host;
  page_clock = &page;
  session.emplace(std::move(request));
  net_session = &*session;
  try {
    const TimerCount start = session->open();
    const int desync_at = page_desync_at();
    host.emplace(page, *session, *page_game, start,
                 desync_at < 0 ? std::nullopt : std::optional<std::int64_t>(desync_at));
  } catch (const ProgramEnd& ended) {
    return ended;
  }
  net_host = &*host;
  stepped_host = net_host;
  install_host(net_host);
  ProgramEnd end = run_to_end(page_game->main_program);
  session->game_ended(end);
  return end;
}

int run_page(int, char**, const Game& game) {
  page_game = &game;
  set_title(game.name);
  if (page_keeps_sound_log()) record_sound();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, on_key_down);
  std::optional<NetRequest> request;
  ProgramEnd end;
  try {
    request = net_request_from_page();
  } catch (const ProgramEnd& unreadable) {
    end = unreadable;
  }
  if (end.status == 0) end = request ? run_network_play(std::move(*request)) : run_offline();
  show_end(end.status, end.message.c_str());
  return end.status;
}

}  // namespace platform::web

extern "C" {

// The test hooks' view of the last frame shown.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* turfwick_frame_pixels() {
  return platform::web::page_clock->frame().pixels.data();
}
EMSCRIPTEN_KEEPALIVE const platform::Rgb6* turfwick_frame_palette() {
  return platform::web::page_clock->frame().palette.data();
}
EMSCRIPTEN_KEEPALIVE const char* turfwick_sound_log() {
  static std::string log;
  log = platform::sound_log_csv();
  return log.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* turfwick_state_json() {
  static std::string state;
  state = platform::web::page_game->state_json();
  return state.c_str();
}
// The page's own controls (touch, a gamepad) press the game's keys by their
// browser names ("ArrowUp", "Enter", ...), into the same queue as a key.
EMSCRIPTEN_KEEPALIVE void turfwick_press(const char* key) {
  if (auto text = platform::web::key_text_of_press(key, {})) platform::web::press_game_key(std::move(*text));
}
// The page's pause: its key, its help card and a hidden page; offline only.
EMSCRIPTEN_KEEPALIVE void turfwick_set_paused(int paused) { platform::web::set_paused(paused != 0); }
// Whether the page plays over the network (the page then has no pause of its own).
EMSCRIPTEN_KEEPALIVE int turfwick_network_play() { return platform::web::net_session ? 1 : 0; }
// The pause control in network play: asks the room, as the Pause key does.
EMSCRIPTEN_KEEPALIVE void turfwick_pause_room() {
  if (platform::web::net_session) platform::web::net_session->pause_pressed();
}
// What the page may know of the game's state, as JSON: the screen, and in a
// match where the ball stands and whether a direction may be chosen. Read
// from the page's events, between the game's waits.
EMSCRIPTEN_KEEPALIVE const char* turfwick_view() {
  static std::string json;
  const platform::GameView view = platform::web::page_game->view();
  json = std::string("{\"screen\":\"") + view.screen + "\",\"ball_x\":" + std::to_string(view.ball_x) +
         ",\"ball_y\":" + std::to_string(view.ball_y) +
         ",\"choosing_direction\":" + (view.choosing_direction ? "true" : "false") + "}";
  return json.c_str();
}
// Timer counts since the start, and the time of day at the start.
EMSCRIPTEN_KEEPALIVE double turfwick_now() { return static_cast<double>(platform::web::stepped_host->now()); }
EMSCRIPTEN_KEEPALIVE double turfwick_start_time_of_day() {
  return static_cast<double>(platform::web::stepped_host->start_time_of_day());
}
// Ticks the game's clock has reached.
EMSCRIPTEN_KEEPALIVE double turfwick_ticks() {
  return platform::web::stepped_host ? static_cast<double>(platform::web::stepped_host->ticks()) : -1;
}
// The session's recording so far, to share; empty while the page replays.
EMSCRIPTEN_KEEPALIVE const char* turfwick_recording() {
  static std::string recording;
  if (platform::web::net_session) {
    // The room's stream as it came, stopped where the page stands.
    const std::string& stream = platform::web::net_session->stream_text();
    if (!platform::web::net_host) {
      recording = stream;
    } else {
      // The stream's keys from the stop on are the page's still to come: a
      // recording that held those beyond it would leave them unplayed.
      const std::int64_t stop = platform::web::net_host->ticks() + 1;
      recording.clear();
      for (std::size_t at = 0; at < stream.size();) {
        const std::size_t end = std::min(stream.find('\n', at), stream.size());
        const std::string_view line(stream.data() + at, end - at);
        std::int64_t tick = -1;
        if (line.starts_with("at ")) tick = std::strtoll(stream.c_str() + at + 3, nullptr, 10);
        if (tick < stop) recording.append(line).append("\n");
        at = end + 1;
      }
      recording += platform::recording_stop_line(stop);
    }
  } else {
    recording = platform::web::page_host->recording();
  }
  return recording.c_str();
}
EMSCRIPTEN_KEEPALIVE int turfwick_replaying() {
  return platform::web::page_host && platform::web::page_host->replaying() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int turfwick_replay_ended() {
  return platform::web::page_host && platform::web::page_host->replay_ended() ? 1 : 0;
}
// The seat in network play: 1 or 2, 0 watching, -1 not yet or offline.
EMSCRIPTEN_KEEPALIVE int turfwick_net_seat() {
  return platform::web::net_session ? platform::web::net_session->seat() : -1;
}

}
