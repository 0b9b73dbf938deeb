// The lines between the server and a room process (turfwick-headless --room),
// one a line on its standard input and output:
//
//   to the room:    start HH:MM:SS+N     first, once
//                   key SEAT NAME        into that seat's inbox
//                   advance T            step the game until tick T is reached
//   from the room:  at T key NAME ...    keys handed over as T was reached
//                   # digest T HEX       every digest_interval ticks
//                   reached T N          after each advance, N keys still waiting
//                   ended STATUS         the game ended (QUIT: 0)
//                   error REASON         a malformed command, then it exits 1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/net/messages.h"
#include "platform/net/stream_lines.h"

namespace platform::net {

struct RoomCommand {
  enum class Kind { start, key, advance };
  Kind kind = Kind::advance;
  std::string start;  // HH:MM:SS+N
  int seat = 0;
  std::string key;  // the name as sent
  std::int64_t tick = 0;
};

std::variant<RoomCommand, Malformed> parse_room_command(std::string_view text);
std::string room_command_text(const RoomCommand& command);

struct RoomAnswer {
  enum class Kind { stream, reached, ended, error };
  Kind kind = Kind::reached;
  ServerLine line;  // stream: an at or a digest line
  std::int64_t tick = 0;
  int keys_waiting = 0;  // reached: keys in the inbox the seat rules still hold
  int status = 0;
  std::string reason;
};

std::variant<RoomAnswer, Malformed> parse_room_answer(std::string_view text);
std::string room_answer_text(const RoomAnswer& answer);

}  // namespace platform::net
