/*
 * Sorts the window's events into window actions, key presses for the host and changes of state.
 * The help card, the pause key and lost focus are three separate flags; when one changes,
 * update_pause() works out the pause from all of them and then picks the overlay. A changed
 * setting goes through keep(), which updates live_ and kept_ and queues the file's write; volume,
 * mute and the ball's ring are then applied from live_.
 */
#include "platform/sdl/window_controls.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/files/indexed_png.h"
#include "platform/files/whole_file.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/desktop_places.h"
#include "platform/sdl/key_text.h"
#include "platform/sdl/message_line.h"
#include "platform/shown_text.h"

namespace platform::sdl {

namespace {

constexpr int volume_step = 10;
// How long the mark of a volume or mute change stays over the picture.
constexpr auto level_mark_time = std::chrono::seconds(1);

// key_down() lets these leave the help card open, so holding Shift or Ctrl for a combination does
// not close it early.
bool is_modifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_NUMLOCKCLEAR: case SDLK_CAPSLOCK: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// turfwick-2026-12-21-03-04-05, of the moment the key was pressed.
std::string screenshot_stem() { return screenshot_folder() + "/turfwick-" + file_time_stamp(); }

// The stem's .png, with -2, -3, ... when taken in the same second: looked
// for as it is written, after the screenshots before it.
std::string free_screenshot_path(const std::string& stem) {
  std::string path = stem + ".png";
  std::error_code error;
  // With the stem's .png and -2.png both there, n reaches 3 and the -3.png path is returned.
  for (int n = 2; std::filesystem::exists(path, error); ++n) path = stem + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace

Settings settings_for_run(const Settings& kept, const WindowOptions& options) {
  Settings live = kept;
  if (options.fullscreen) live.fullscreen = *options.fullscreen;
  // A scale of 3 gives 960 x 720, in place of any size the file kept.
  if (options.scale) live.window_width = 320 * *options.scale, live.window_height = 240 * *options.scale;
  if (options.volume) live.volume = *options.volume;
  if (options.muted) live.muted = *options.muted;
  if (options.pause_on_focus_loss) live.pause_on_focus_loss = *options.pause_on_focus_loss;
  if (options.mark_ball) live.mark_ball = *options.mark_ball;
  return live;
}

// bindings_ reads the member live_, as the parameter it came from is already moved from; this
// relies on live_ being declared before bindings_.
WindowControls::WindowControls(Window& window, WindowLink& host, Settings kept, Settings live, std::string settings_path)
    : window_(window),
      host_(host),
      kept_(std::move(kept)),
      live_(std::move(live)),
      settings_path_(std::move(settings_path)),
      bindings_(live_.bindings) {
  // The window as it came: a size the window took for itself is no change.
  if (!live_.fullscreen) window_.size(live_.window_width, live_.window_height);
  apply_level();
  window_.set_ball_ring(live_.mark_ball);
}

// The change runs twice, on live_ and on kept_, which may differ through command line options, so
// it must set a fixed value and not toggle or add to what it finds. With volume 100 in the file
// and 30 from an option, one step up makes both 40, while the run's other options stay out of the
// file.
void WindowControls::keep(const std::function<void(Settings&)>& change) {
  change(live_);
  const Settings before = kept_;
  change(kept_);
  if (kept_ == before) return;
  // The job holds copies, so later changes to kept_ do not reach a write still waiting.
  writes_.add([path = settings_path_, before, after = kept_] {
    if (const std::string error = change_settings(path, before, after); !error.empty()) print_message(error);
  });
}

void WindowControls::key_down(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const Uint16 modifiers = event.keysym.mod;
  // Both flags describe this press for the text event that may follow it, so they are set before
  // any return.
  drop_text_ = false;
  last_press_repeats_ = event.repeat != 0;
  if (help_shown_) {
    // Any key closes the card, and goes no further.
    if (is_modifier(key)) return;
    drop_text_ = true;
    help_shown_ = false;
    update_pause();
    return;
  }
  // Checked before the pause, so that the pause key can also end it. A held key's repeats are
  // swallowed without acting again.
  if (const auto action = window_action(key, modifiers)) {
    drop_text_ = true;
    if (!event.repeat) act(*action);
    return;
  }
  if (paused_by_key_ || paused_by_focus_) {
    drop_text_ = true;
    return;
  }
  // The bound key goes out without modifiers, and the pressed key's own character is dropped, or
  // the game would get both.
  if (const auto game_key = bindings_.game_key(key)) {
    drop_text_ = true;
    press(*game_key, KMOD_NONE, last_press_repeats_);
    return;
  }
  press(key, modifiers, last_press_repeats_);
}

void WindowControls::text(const SDL_TextInputEvent& event) {
  // drop_text_ alone is not enough: it stays false when a modifier is pressed under the help card.
  if (drop_text_ || help_shown_ || paused_by_key_ || paused_by_focus_) return;
  for (auto& key : key_texts_of_text(event.text)) host_.press(std::move(key), last_press_repeats_);
}

void WindowControls::press(SDL_Keycode key, Uint16 modifiers, bool repeat) {
  if (auto text = key_text_of_press(key, modifiers)) host_.press(std::move(*text), repeat);
}

void WindowControls::act(WindowAction action) {
  switch (action) {
    case WindowAction::fullscreen:
      // Not kept here: the size change event brings the new state to window_event(), which keeps
      // it.
      window_.toggle_fullscreen();
      break;
    case WindowAction::help:
      help_shown_ = true;
      update_pause();
      break;
    case WindowAction::pause:
      // The host takes the pause key here; paused_by_key_ stays as it is, so keys still reach the
      // game.
      if (host_.pauses_the_room()) {
        host_.pause_pressed();
        break;
      }
      paused_by_key_ = !paused_by_key_;
      update_pause();
      break;
    case WindowAction::mute:
      keep([muted = !live_.muted](Settings& settings) { settings.muted = muted; });
      apply_level();
      show_level();
      break;
    case WindowAction::volume_down:
    case WindowAction::volume_up: {
      const int step = action == WindowAction::volume_up ? volume_step : -volume_step;
      // The volume stops at the ends: 95 goes up to 100, and 5 down to 0.
      keep([volume = std::clamp(live_.volume + step, 0, 100)](Settings& settings) { settings.volume = volume; });
      apply_level();
      show_level();
      break;
    }
    case WindowAction::mark_ball:
      keep([shown = !live_.mark_ball](Settings& settings) { settings.mark_ball = shown; });
      window_.set_ball_ring(live_.mark_ball);
      break;
    case WindowAction::screenshot:
      take_screenshot();
      break;
  }
}

void WindowControls::update_pause() {
  // In network play the game goes on under the help card: the room keeps
  // time for everyone.
  if (!host_.pauses_the_room()) {
    // One cause is enough: closing the help card over a game paused by key leaves it paused.
    const bool paused = help_shown_ || paused_by_key_ || paused_by_focus_;
    host_.set_paused(paused);
    pause_audio(paused);
  }
  update_overlay();
}

void WindowControls::update_overlay() {
  // The help card goes over the host's card, and either goes over the pause mark.
  if (help_shown_)
    window_.set_overlay(Overlay::help, host_.help_lines());
  else if (!card_.empty())
    window_.set_overlay(Overlay::card, card_);
  else
    window_.set_overlay(paused_by_key_ || paused_by_focus_ ? Overlay::paused : Overlay::none);
}

void WindowControls::card_changed() {
  card_ = host_.card();
  update_overlay();
}

// Muting sends level 0 but leaves live_.volume alone, so unmuting returns to it.
void WindowControls::apply_level() { set_audio_level(live_.muted ? 0 : live_.volume); }

void WindowControls::show_level() {
  const std::string line = "VOLUME " + std::to_string(live_.volume) + "%" + (live_.muted ? " MUTED" : "");
  window_.show_level_mark(line, std::chrono::steady_clock::now() + level_mark_time);
}

void WindowControls::take_screenshot() {
  const Frame& frame = window_.shown();
  auto png = indexed_png(frame.pixels, frame.palette);
  if (!png) return print_message("no screenshot: cannot encode the picture");
  // The stem and the encoded bytes are fixed now, so later frames cannot alter a picture whose
  // write is waiting.
  writes_.add([stem = screenshot_stem(), bytes = std::move(*png)] {
    const std::string path = free_screenshot_path(stem);
    const std::string error = write_whole_file(path, bytes);
    print_message(error.empty() ? "screenshot " + shown_path(path) : "no screenshot: " + error);
  });
}

void WindowControls::window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      // Losing focus and being minimised can both come for one act; the flag lets only the first
      // pause.
      if (live_.pause_on_focus_loss && !paused_by_focus_ && !host_.pauses_the_room()) {
        paused_by_focus_ = true;
        update_pause();
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (paused_by_focus_) {
        paused_by_focus_ = false;
        update_pause();
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // The window's real state, whoever changed it: F11, or the window manager.
      const bool fullscreen = window_.fullscreen();
      int width = 0, height = 0;
      window_.size(width, height);
      // Only a change from what this run asked for is kept: an option's
      // full screen or size is not the file's.
      if (fullscreen == live_.fullscreen &&
          (fullscreen || (width == live_.window_width && height == live_.window_height)))
        break;
      // In full screen the size is left alone, so the last windowed size stays kept. Capturing by
      // reference works because keep() runs the change before it returns.
      keep([&](Settings& settings) {
        settings.fullscreen = fullscreen;
        if (!fullscreen) settings.window_width = width, settings.window_height = height;
      });
      break;
    }
    default:
      break;
  }
}

void WindowControls::controller_event(const SDL_Event& event) {
  // Comes before the pause and help checks, so controllers_ also sees controllers added or removed
  // meanwhile. A key that closes the card goes no further.
  const auto key = controllers_.handle(event);
  if (!key || help_shown_) {
    if (key && help_shown_) {
      help_shown_ = false;
      update_pause();
    }
    return;
  }
  if (paused_by_key_ || paused_by_focus_) return;
  press(*key, KMOD_NONE, false);
}

}  // namespace platform::sdl
