#include "platform/web/page_runner.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/run.h"
#include "platform/sound/sound_recording.h"
#include "platform/web/key_text.h"
#include "platform/web/page_host.h"

namespace platform::web {

namespace {

PageHost* page_host = nullptr;
const Game* page_game = nullptr;

EM_JS(void, toggle_fullscreen, (), { Module.turfwickToggleFullscreen(); });
EM_JS(void, set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, show_end, (int status, const char* message), { Module.turfwickEnded(status, UTF8ToString(message)); });
// The page's tests read the sound log: it is kept only when they ask.
EM_JS(int, page_keeps_sound_log, (), { return Module.turfwickKeepSoundLog ? 1 : 0; });

// Returns true for keys the browser must not act on too (scrolling, ...).
EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void*) {
  const std::string key = event->key;
  const KeyModifiers modifiers{event->altKey != 0, event->ctrlKey != 0, event->metaKey != 0};
  if (toggles_fullscreen(key, modifiers)) {
    if (!event->repeat) toggle_fullscreen();
    return EM_TRUE;
  }
  auto text = key_text_of_press(key, modifiers);
  if (!text) return EM_FALSE;
  page_host->press(std::move(*text));
  return left_to_the_browser(key) ? EM_FALSE : EM_TRUE;
}

}  // namespace

int run_page(int, char**, const Game& game) {
  page_game = &game;
  set_title(game.name);
  static PageHost host;
  page_host = &host;
  install_host(&host);
  if (page_keeps_sound_log()) record_sound();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, on_key_down);
  const ProgramEnd end = run_to_end(game.main_program);
  show_end(end.status, end.message.c_str());
  return end.status;
}

}  // namespace platform::web

extern "C" {

// The test hooks' view of the last frame shown.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* turfwick_frame_pixels() {
  return platform::web::page_host->frame().pixels.data();
}
EMSCRIPTEN_KEEPALIVE const platform::Rgb6* turfwick_frame_palette() {
  return platform::web::page_host->frame().palette.data();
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
  if (auto text = platform::web::key_text_of_press(key, {})) platform::web::page_host->press(std::move(*text));
}
// The page's pause: its key, its help card and a hidden page.
EMSCRIPTEN_KEEPALIVE void turfwick_set_paused(int paused) { platform::web::page_host->set_paused(paused != 0); }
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
EMSCRIPTEN_KEEPALIVE double turfwick_now() { return static_cast<double>(platform::web::page_host->now()); }
EMSCRIPTEN_KEEPALIVE double turfwick_start_time_of_day() {
  return static_cast<double>(platform::web::page_host->start_time_of_day());
}

}
