// The key step: a direction key arms the next move when its way is free.
#include "match/player_control.h"

#include <array>

#include "match/ball.h"
#include "match/state.h"

namespace {

struct DirectionKey {
  KeyText key;
  float direction;
};

// In the order they are tested.
const std::array<DirectionKey, 8> direction_keys = {{
    {left_key, 1},
    {up_key, 2},
    {right_key, 3},
    {down_key, 4},
    {home_key, 5},       // up-left
    {page_up_key, 6},    // up-right
    {page_down_key, 7},  // down-right
    {end_key, 8},        // down-left
}};

}  // namespace

// One key per frame; a key typed during a move waits for a later frame. A key
// that is refused or means nothing here is dropped.
void handle_match_key() {
  match_key = poll_key();
  for (const auto& [key, direction] : direction_keys) {
    if (match_key != key) continue;
    if (move_phase == 1 && is_free(direction_probe(direction))) {
      move_phase = 2;
      move_direction = direction;
    }
    return;
  }
  if (match_key == esc_key) match_next = MatchStep::menu;
}
