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

KeyText scan_code_key(char code) { return {'\0', code}; }

// In the order they are tested.
const std::array<DirectionKey, 8> direction_keys = {{
    {scan_code_key(75), 1},  // Left
    {scan_code_key(72), 2},  // Up
    {scan_code_key(77), 3},  // Right
    {scan_code_key(80), 4},  // Down
    {scan_code_key(71), 5},  // Home: up-left
    {scan_code_key(73), 6},  // PgUp: up-right
    {scan_code_key(81), 7},  // PgDn: down-right
    {scan_code_key(79), 8},  // End: down-left
}};

const KeyText esc_key(1, '\x1b');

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
