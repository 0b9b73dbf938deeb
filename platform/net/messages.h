// What a client sends the server, one WebSocket text message each (at most
// max_message_bytes, no newline): the first decides what the connection is.
//
//   host                  make a room and take seat 1
//   join ROOM [TOKEN]     a free seat, that seat back, or a watcher's place
//   watch ROOM
//   key NAME              a key press (a name the script language reads)
//   pause | resume
//
// Anything else is malformed: the server closes the connection.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace platform::net {

constexpr std::size_t max_message_bytes = 1024;

struct ClientMessage {
  enum class Kind { host, join, watch, key, pause, resume };
  Kind kind = Kind::host;
  std::string room;   // join, watch: XXXXX-XXXXX as the server keeps it
  std::string token;  // join: empty unless a seat is taken back
  std::string key;    // key: the name as sent
};

struct Malformed {
  std::string why;
};

std::variant<ClientMessage, Malformed> parse_client_message(std::string_view text);
std::string client_message_text(const ClientMessage& message);

}  // namespace platform::net
