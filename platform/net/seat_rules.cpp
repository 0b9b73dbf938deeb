#include "platform/net/seat_rules.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/script/script.h"

namespace platform::net {

namespace {

// The table is built on the first call. Its lookups are dereferenced unchecked, so key_from_name
// must know all eight names.
bool is_direction(const std::string& key) {
  static const std::array<std::string, 8> directions = [] {
    std::array<std::string, 8> keys;
    const char* names[] = {"left", "up", "right", "down", "home", "pgup", "pgdn", "end"};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = *key_from_name(names[i]);
    return keys;
  }();
  return std::find(directions.begin(), directions.end(), key) != directions.end();
}

enum class Fate { hand_over, wait, drop };

// The order of the tests matters: Esc passes before the side to move and the queue are looked at.
// With side_to_move 0 a direction key waits.
Fate fate_in_match(const GameView& view, const SeatKey& pressed, bool queue_free) {
  if (view.one_player && pressed.seat == 2) return Fate::drop;
  if (pressed.key == *key_from_name("esc")) return Fate::hand_over;
  if (!is_direction(pressed.key)) return Fate::drop;
  if (view.side_to_move != 0 && view.side_to_move != pressed.seat) return Fate::drop;
  if (view.side_to_move == pressed.seat && view.choosing_direction && queue_free) return Fate::hand_over;
  return Fate::wait;
}

}  // namespace

HandOver hand_over_keys(const GameView& view, bool game_queue_empty, const std::vector<SeatKey>& inbox) {
  HandOver result;
  const bool in_match = std::strcmp(view.screen, "match") == 0;
  bool queue_free = game_queue_empty;
  std::array<bool, 3> seat_waits{};
  for (const SeatKey& pressed : inbox) {
    if (pressed.seat < 1 || pressed.seat > 2) continue;
    // Esc leaves the match even past a move that waits (a stuck side waits
    // for ever): the moves waiting before it go with the match.
    if (seat_waits[pressed.seat] && in_match && fate_in_match(view, pressed, queue_free) == Fate::hand_over) {
      std::erase_if(result.inbox, [&](const SeatKey& waiting) { return waiting.seat == pressed.seat; });
      seat_waits[pressed.seat] = false;
    }
    if (seat_waits[pressed.seat]) {
      result.inbox.push_back(pressed);
      continue;
    }
    // Outside a match seat 1's keys go one at a time, each once the game has
    // read the one before: a key queued behind the Enter that starts a match
    // would be read by the match, past the seat rules.
    Fate fate = pressed.seat != 1 ? Fate::drop : queue_free ? Fate::hand_over : Fate::wait;
    if (in_match) fate = fate_in_match(view, pressed, queue_free);
    if (fate == Fate::hand_over) {
      result.keys.push_back(pressed.key);
      queue_free = false;
    } else if (fate == Fate::wait) {
      seat_waits[pressed.seat] = true;
      result.inbox.push_back(pressed);
    }
  }
  return result;
}

}  // namespace platform::net
