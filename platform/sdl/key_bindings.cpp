/*
 * Translates key names into SDL key codes and keeps a map from bound keys to the game's keys,
 * filled once by the constructor and only read after that.
 */
#include "platform/sdl/key_bindings.h"

namespace platform::sdl {

std::optional<SDL_Keycode> bound_key_code(const std::string& name) {
  const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key == SDLK_UNKNOWN) return std::nullopt;
  return key;
}

std::optional<SDL_Keycode> game_key_code(const std::string& name) {
  // Built on the first call and kept. The names match only in lower case.
  static const std::map<std::string, SDL_Keycode> game_keys = {
      {"enter", SDLK_RETURN}, {"esc", SDLK_ESCAPE}, {"up", SDLK_UP},     {"down", SDLK_DOWN},
      {"left", SDLK_LEFT},    {"right", SDLK_RIGHT}, {"home", SDLK_HOME}, {"end", SDLK_END},
      {"pgup", SDLK_PAGEUP},  {"pgdn", SDLK_PAGEDOWN},
  };
  const auto found = game_keys.find(name);
  if (found == game_keys.end()) return std::nullopt;
  return found->second;
}

KeyBindings::KeyBindings(const std::vector<std::pair<std::string, std::string>>& bindings) {
  for (const auto& [key, game_key] : bindings) {
    const auto from = bound_key_code(key);
    const auto to = game_key_code(game_key);
    // A pair with an unknown name on either side is skipped without a report. When a key is bound
    // twice, the later pair wins.
    if (from && to) game_keys_[*from] = *to;
  }
}

std::optional<SDL_Keycode> KeyBindings::game_key(SDL_Keycode key) const {
  const auto found = game_keys_.find(key);
  if (found == game_keys_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform::sdl
