// What a key press in the window puts in the key queue, as the game's key
// texts: one character for a key with a character code, or a zero character
// followed by the key's PC scan code.
//
// Keys with a character arrive twice from SDL: as a key press and as text.
// The characters are taken from the text (it knows the keyboard layout and
// Shift); the press gives only the keys whose code is no printable character.
// So one press, or one repeat of a held key, gives exactly one key text.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::sdl {

// The key text of a press, or nothing when its character comes as text or the
// key has no code. Keypad keys follow Num Lock (KMOD_NUM in the modifiers).
std::optional<std::string> key_text_of_press(SDL_Keycode key, Uint16 modifiers);

// The key texts of a text event, one per character, in code page 437;
// characters that have no code there are dropped.
std::vector<std::string> key_texts_of_text(const char* utf8);

// Alt+Enter and F11 switch full screen on and off; the game never sees them.
bool toggles_fullscreen(SDL_Keycode key, Uint16 modifiers);

// The keys the window keeps for itself, none of which the game reads.
enum class WindowAction { fullscreen, help, pause, mute, volume_down, volume_up, mark_ball, screenshot };
std::optional<WindowAction> window_action(SDL_Keycode key, Uint16 modifiers);

}  // namespace platform::sdl
