// What the server sends a client, one WebSocket text message a line:
//
//   # seat N ROOM TOKEN | # watcher ROOM      first, to that client only
//   start HH:MM:SS+N                          the room's stream, a recording:
//   at T key NAME ...                         keys handed over as T is reached
//   # known T                                 every key up to T has been sent
//   # digest T HEX                            the game's digest at T
//   # peer N joined|left|back  # watchers N  # paused N  # resumed N
//   # end quit|server  # end gone N           the room's events
//   # refused REASON                          then the server closes
//
// Anything else is malformed: the client ends the session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/net/messages.h"

namespace platform::net {

struct ServerLine {
  enum class Kind { seat, watcher, start, keys, known, digest, peer, watchers, paused, resumed, end, refused };
  Kind kind = Kind::known;
  int number = 0;            // seat: the seat; peer, paused, resumed, end gone: a seat; watchers: a count
  std::string room, token;   // seat, watcher
  std::int64_t tick = 0;     // keys, known, digest
  std::vector<std::string> keys;  // keys: their names
  std::uint64_t digest = 0;
  // start: HH:MM:SS+N; peer: joined, left or back; end: quit, server or
  // gone; refused: the reason.
  std::string text;
};

// The refusal of a connection whose first message came too late: on the way
// back into a seat, a link slow for a moment, tried again as any drop.
inline constexpr std::string_view late_first_message_refusal = "no first message in time";

// The stream's own lines (start, keys, known, digest), as against the room's
// news about its seats and its end.
bool is_stream_line(ServerLine::Kind kind);

std::variant<ServerLine, Malformed> parse_server_line(std::string_view text);
std::string server_line_text(const ServerLine& line);
// "# digest T HEX": the room's, and a program's own in its local recording.
std::string digest_line_text(std::int64_t tick, std::uint64_t digest);

// The 16 hex digits of a digest, and back.
std::string digest_hex(std::uint64_t digest);

}  // namespace platform::net
