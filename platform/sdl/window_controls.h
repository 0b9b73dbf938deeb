// Everything a person does at the window besides the game's own keys: the
// window's keys (key_text.h), pause, the help card, volume and mute (with a
// short mark over the picture), the ball's ring, screenshots, focus, extra
// key bindings, game controllers, and keeping the settings. Keys kept here never reach the game's key queue; while the game
// is paused or the help card shows, no key reaches it at all.
//
// Lives on the main thread with the window; the files it writes are written
// beside it (background_writes.h).
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/sdl/background_writes.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/key_bindings.h"
#include "platform/sdl/key_text.h"
#include "platform/sdl/window_link.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/window.h"

namespace platform::sdl {

// Settings from the file, with the command line's options over them.
Settings settings_for_run(const Settings& kept, const WindowOptions& options);

class WindowControls {
 public:
  // `kept` is what the file holds; `live` what this run uses.
  WindowControls(Window& window, WindowLink& host, Settings kept, Settings live, std::string settings_path);

  void key_down(const SDL_KeyboardEvent& event);
  void text(const SDL_TextInputEvent& event);
  void window_event(const SDL_WindowEvent& event);
  void controller_event(const SDL_Event& event);
  // The host's card has changed (network play): shown unless the help card is.
  void card_changed();
  // Returns once the files asked for so far are written.
  void finish_writes() { writes_.finish(); }

 private:
  void act(WindowAction action);
  void press(SDL_Keycode key, Uint16 modifiers, bool repeat);
  void update_pause();
  void update_overlay();
  void apply_level();
  void show_level();
  void take_screenshot();
  // Keeps a change made in the window: the file gets it, the rest as it was.
  void keep(const std::function<void(Settings&)>& change);

  Window& window_;
  WindowLink& host_;
  Settings kept_, live_;
  const std::string settings_path_;
  KeyBindings bindings_;
  Controllers controllers_;

  bool paused_by_key_ = false, paused_by_focus_ = false, help_shown_ = false;
  OverlayLines card_;
  // The text of a key press the window took for itself (or that came while
  // paused) follows it: it is dropped too.
  bool drop_text_ = false;
  // The text of a key with a character follows its press as its own event,
  // and is an auto-repeat when the press was.
  bool last_press_repeats_ = false;
  // Last: its writes are finished before the rest goes.
  BackgroundWrites writes_;
};

}  // namespace platform::sdl
