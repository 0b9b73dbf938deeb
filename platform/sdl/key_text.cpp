/*
 * Turns SDL key presses and text events into the strings the game reads, and picks out the presses
 * that act on the window. key_text_of_press first maps the keypad to cursor keys when Num Lock is
 * off, then looks for a named or function key; key_texts_of_text converts typed text.
 * window_action asks toggles_fullscreen before its own keys. The functions keep no state between
 * calls.
 */
#include "platform/sdl/key_text.h"

#include "platform/services.h"

namespace platform::sdl {

namespace {

// The braces build a two-character string; a C string would end at the leading zero.
std::string extended(char scan_code) { return std::string{'\0', scan_code}; }

// The keypad with Num Lock off is a second cursor block; with Num Lock on its
// digits and point come as text.
std::optional<SDL_Keycode> keypad_as_cursor_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_7: return SDLK_HOME;
    case SDLK_KP_8: return SDLK_UP;
    case SDLK_KP_9: return SDLK_PAGEUP;
    case SDLK_KP_4: return SDLK_LEFT;
    case SDLK_KP_6: return SDLK_RIGHT;
    case SDLK_KP_1: return SDLK_END;
    case SDLK_KP_2: return SDLK_DOWN;
    case SDLK_KP_3: return SDLK_PAGEDOWN;
    case SDLK_KP_0: return SDLK_INSERT;
    case SDLK_KP_PERIOD: return SDLK_DELETE;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> key_text_of_press(SDL_Keycode key, Uint16 modifiers) {
  // With Num Lock off, keypad 7 becomes Home here and shares its case below; with it on, the key
  // matches no case and gives nothing, as its 7 comes as text.
  if (!(modifiers & KMOD_NUM)) {
    if (auto cursor_key = keypad_as_cursor_key(key)) key = *cursor_key;
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return enter_key;
    case SDLK_ESCAPE: return esc_key;
    case SDLK_BACKSPACE: return "\b";
    case SDLK_TAB: return "\t";
    case SDLK_HOME: return home_key;
    case SDLK_UP: return up_key;
    case SDLK_PAGEUP: return page_up_key;
    case SDLK_LEFT: return left_key;
    case SDLK_RIGHT: return right_key;
    case SDLK_END: return end_key;
    case SDLK_DOWN: return down_key;
    case SDLK_PAGEDOWN: return page_down_key;
    case SDLK_INSERT: return extended(82);
    case SDLK_DELETE: return extended(83);
    case SDLK_F12: return extended(static_cast<char>(134));
    default: break;
  }
  // F1 gives 59 and F10 gives 59 + 9 = 68, which needs SDL's codes for F1 to F10 to be
  // consecutive.
  if (key >= SDLK_F1 && key <= SDLK_F10) return extended(static_cast<char>(59 + (key - SDLK_F1)));
  return std::nullopt;
}

std::vector<std::string> key_texts_of_text(const char* utf8) {
  std::vector<std::string> texts;
  // SDL's iconv drops what the target cannot hold.
  char* converted = SDL_iconv_string("CP437", "UTF-8", utf8, SDL_strlen(utf8) + 1);
  if (!converted) return texts;
  // The conversion included the terminating zero, which ends this loop.
  for (const char* c = converted; *c; ++c) texts.emplace_back(1, *c);
  SDL_free(converted);
  return texts;
}

bool toggles_fullscreen(SDL_Keycode key, Uint16 modifiers) {
  return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT));
}

std::optional<WindowAction> window_action(SDL_Keycode key, Uint16 modifiers) {
  if (toggles_fullscreen(key, modifiers)) return WindowAction::fullscreen;
  switch (key) {
    case SDLK_F1: return WindowAction::help;
    case SDLK_PAUSE:
    case SDLK_F5: return WindowAction::pause;
    case SDLK_F6: return WindowAction::mute;
    case SDLK_F7: return WindowAction::volume_down;
    case SDLK_F8: return WindowAction::volume_up;
    case SDLK_F9: return WindowAction::mark_ball;
    case SDLK_F12: return WindowAction::screenshot;
    default: return std::nullopt;
  }
}

}  // namespace platform::sdl
