// The room process of network play (`turfwick-headless --room`): one room's
// authoritative game on a virtual clock, stepped by the server a tick at a
// time. Commands come on standard input and answers go to standard output,
// one a line (see platform/net/room_lines.h); at each tick reached the seat
// rules (platform/net/seat_rules.h) decide which waiting keys the game gets.
//
// Exit status: the game's own when it ends, 0 when the server closes the
// input, 1 after a malformed command.
#pragma once

#include <iosfwd>

#include "platform/game.h"

namespace platform {

int run_room(const Game& game, std::istream& commands, std::ostream& answers);

}  // namespace platform
