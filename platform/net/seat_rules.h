// Which seat's keys reach the game, decided as each tick is reached from the
// game's view and the keys waiting, in the order they came:
//
//   - outside a match, seat 1's keys are handed over one a tick while the
//     game's queue is empty (else they wait), and seat 2's dropped;
//   - in a match, Esc from either seat is handed over (against the computer
//     only seat 1's); a direction key from the seat whose side is to move is
//     handed over while that side chooses a direction and the game's queue is
//     empty, one a tick, else it waits; once the other side is to move it is
//     dropped; every other key is dropped.
//
// A seat's keys keep their order: one that waits holds the seat's later keys,
// but for Esc, which drops the seat's waiting moves and is handed over.
#pragma once

#include <string>
#include <vector>

#include "platform/game.h"

namespace platform::net {

// The most keys a room keeps waiting; a press beyond them is lost.
constexpr std::size_t inbox_capacity = 32;

struct SeatKey {
  int seat = 1;
  std::string key;  // the key text, as poll_key gives it
};

struct HandOver {
  std::vector<std::string> keys;  // to the game, in this order
  std::vector<SeatKey> inbox;     // what still waits
};

HandOver hand_over_keys(const GameView& view, bool game_queue_empty, const std::vector<SeatKey>& inbox);

}  // namespace platform::net
