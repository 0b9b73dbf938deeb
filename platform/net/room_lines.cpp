/*
 * Reads and writes both directions of the talk between server and room process: commands to the
 * room and answers from it. Each parser splits the line strictly, matches the first word with the
 * word count, and checks numbers against their ranges before filling the result. Lines that also
 * belong to the server's stream are left to parse_server_line and server_line_text, so their form
 * is kept in one place.
 */
#include "platform/net/room_lines.h"

#include "platform/net/seat_rules.h"
#include "platform/net/words.h"
#include "platform/script/script.h"

namespace platform::net {

std::variant<RoomCommand, Malformed> parse_room_command(std::string_view text) {
  if (text.size() > max_message_bytes) return Malformed{"line too long"};
  const auto words = strict_words(text);
  if (!words) return Malformed{"not one line of words"};
  const auto& w = *words;
  RoomCommand command;
  if (w[0] == "start" && w.size() == 2) {
    // The server's stream has a start line of the same form, so its parser judges the whole text.
    // Only its verdict is used; the command keeps the time as the word that was sent.
    auto line = parse_server_line(text);
    if (std::holds_alternative<Malformed>(line)) return std::get<Malformed>(line);
    command.kind = RoomCommand::Kind::start;
    command.start = std::string(w[1]);
    return command;
  }
  if (w[0] == "key" && w.size() == 3) {
    // A room has two playing seats, 1 and 2; a watcher's 0 is refused, so watchers cannot press
    // keys.
    const auto seat = strict_whole(w[1], 1, 2);
    if (!seat || !is_key_name(w[2])) return Malformed{"a bad key command"};
    command.kind = RoomCommand::Kind::key;
    command.seat = static_cast<int>(*seat);
    command.key = std::string(w[2]);
    return command;
  }
  if (w[0] == "advance" && w.size() == 2) {
    const auto tick = strict_whole(w[1], 0, largest_tick);
    if (!tick) return Malformed{"a bad tick"};
    command.kind = RoomCommand::Kind::advance;
    command.tick = *tick;
    return command;
  }
  return Malformed{"not a room command"};
}

// The text has no newline at its end; whoever writes it to the room must end the line.
std::string room_command_text(const RoomCommand& command) {
  switch (command.kind) {
    case RoomCommand::Kind::start:
      return "start " + command.start;
    case RoomCommand::Kind::key:
      return "key " + std::to_string(command.seat) + ' ' + command.key;
    case RoomCommand::Kind::advance:
      return "advance " + std::to_string(command.tick);
  }
  return {};
}

std::variant<RoomAnswer, Malformed> parse_room_answer(std::string_view text) {
  const auto words = strict_words(text);
  if (!words) return Malformed{"not one line of words"};
  const auto& w = *words;
  RoomAnswer answer;
  if (w[0] == "reached" && w.size() == 3) {
    const auto tick = strict_whole(w[1], 0, largest_tick);
    // The inbox cannot hold more keys than its capacity, so a larger count marks a bad line.
    const auto waiting = strict_whole(w[2], 0, inbox_capacity);
    if (!tick || !waiting) return Malformed{"a bad reached line"};
    answer.kind = RoomAnswer::Kind::reached;
    answer.tick = *tick;
    answer.keys_waiting = static_cast<int>(*waiting);
    return answer;
  }
  if (w[0] == "ended" && w.size() == 2) {
    const auto status = strict_whole(w[1], 0, 255);
    if (!status) return Malformed{"a bad status"};
    answer.kind = RoomAnswer::Kind::ended;
    answer.status = static_cast<int>(*status);
    return answer;
  }
  if (w[0] == "error" && w.size() >= 2) {
    answer.kind = RoomAnswer::Kind::error;
    // "error " is six characters, and the rest is kept with its spaces: "error a bad tick" gives
    // "a bad tick". The two words required above mean at least seven characters, so substr cannot
    // throw.
    answer.reason = std::string(text.substr(6));
    return answer;
  }
  // Whatever matched none of the room's own answers must be a stream line; "reached 5" with its
  // count missing also ends up here.
  auto line = parse_server_line(text);
  if (auto* malformed = std::get_if<Malformed>(&line)) return *malformed;
  answer.line = std::get<ServerLine>(line);
  // Other server lines, such as a start, may parse well but are not something a room answers with.
  if (answer.line.kind != ServerLine::Kind::keys && answer.line.kind != ServerLine::Kind::digest)
    return Malformed{"not a room answer"};
  answer.kind = RoomAnswer::Kind::stream;
  return answer;
}

std::string room_answer_text(const RoomAnswer& answer) {
  switch (answer.kind) {
    case RoomAnswer::Kind::stream:
      return server_line_text(answer.line);
    case RoomAnswer::Kind::reached:
      return "reached " + std::to_string(answer.tick) + ' ' + std::to_string(answer.keys_waiting);
    case RoomAnswer::Kind::ended:
      return "ended " + std::to_string(answer.status);
    case RoomAnswer::Kind::error:
      return "error " + answer.reason;
  }
  return {};
}

}  // namespace platform::net
