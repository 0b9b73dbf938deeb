// The game as every backend takes it: one description, handed to the entry
// point of the window, the runner and the page alike.
#pragma once

#include <string>

namespace platform {

struct Game {
  const char* name;     // shown as the window's and the page's title
  const char* version;  // what --version prints
  void (*main_program)();
  std::string (*state_json)();  // the game's variables as one JSON object
};

}  // namespace platform
