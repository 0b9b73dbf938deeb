// Extra keys from the settings file: any key standing for one of the game's
// keys. A bound key reaches the game exactly as the key it stands for.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::sdl {

// A key by SDL's name for it ("Q", "Keypad 7"), any case.
std::optional<SDL_Keycode> bound_key_code(const std::string& name);

// The game's keys by the runner's names: enter esc up down left right home
// end pgup pgdn.
std::optional<SDL_Keycode> game_key_code(const std::string& name);

class KeyBindings {
 public:
  KeyBindings() = default;
  explicit KeyBindings(const std::vector<std::pair<std::string, std::string>>& bindings);

  // The game's key that this key stands for, if it is bound.
  std::optional<SDL_Keycode> game_key(SDL_Keycode key) const;

 private:
  std::map<SDL_Keycode, SDL_Keycode> game_keys_;
};

}  // namespace platform::sdl
