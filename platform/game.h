// The game as every backend takes it: one description, handed to the entry
// point of the window, the runner and the page alike.
#pragma once

#include <string>

namespace platform {

// What the platform may know of the game's state, for what it does around
// the game (whose keys a networked match takes, where a tap on the pitch
// points). Read on the game's thread, between its steps.
struct GameView {
  const char* screen = "start";  // "start", "intro", "title", "menu", "match" or "full_time"
  bool one_player = false;       // the match, or the last one, is against the computer
  int side_to_move = 0;          // in a match: 1 or 2 (side 1 for the game's side 0 after a top goal); else 0
  bool choosing_direction = false;  // in a match: the side to move may choose a direction now
  int ball_x = 0;                // the ball's pixel on the screen, in a match
  int ball_y = 0;
};

struct Game {
  const char* name;     // shown as the window's and the page's title
  const char* version;  // what --version prints
  void (*main_program)();
  std::string (*state_json)();  // the game's variables as one JSON object
  GameView (*view)();
};

}  // namespace platform
