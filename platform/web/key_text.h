// What a key press on the page puts in the key queue: the window's mapping
// (platform/sdl/key_text.h) from a browser's KeyboardEvent. Its `key` names
// the key as the layout and Num Lock make it: the keypad with Num Lock off
// reports the cursor block's names ("ArrowUp" for code "Numpad8"), with Num
// Lock on its digits. A character comes as itself, in code page 437.
#pragma once

#include <optional>
#include <string>

namespace platform::web {

struct KeyModifiers {
  bool alt = false, control = false, meta = false;
};

// The key text of a press, or nothing for a key the game has no code for
// (Shift alone, a character with Control, one outside code page 437, ...).
std::optional<std::string> key_text_of_press(const std::string& key, KeyModifiers modifiers);

// Alt+Enter and F11 switch full screen on and off; the game never sees them.
bool toggles_fullscreen(const std::string& key, KeyModifiers modifiers);

// Keys that reach the game but are left to the browser as well: the function
// keys (reload, developer tools), which the game never reads.
bool left_to_the_browser(const std::string& key);

}  // namespace platform::web
