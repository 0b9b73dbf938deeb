/*
 * Converts a client's message between its line of text and a ClientMessage. Parsing checks the
 * size before it splits the line, then matches the verb together with the number of words, and
 * stores codes in their one kept form. Writing puts the fields out as they are, without checking
 * them.
 */
#include "platform/net/messages.h"

#include "platform/net/codes.h"
#include "platform/net/words.h"

namespace platform::net {

std::variant<ClientMessage, Malformed> parse_client_message(std::string_view text) {
  if (text.size() > max_message_bytes) return Malformed{"message too big"};
  const auto words = strict_words(text);
  if (!words) return Malformed{"not one line of words"};
  // Relies on strict_words giving at least one word whenever it succeeds.
  const std::string_view verb = (*words)[0];
  const std::size_t count = words->size();
  ClientMessage message;
  using Kind = ClientMessage::Kind;
  // The count is part of the match, so "pause now" falls through to the last line as not a
  // message.
  if ((verb == "host" || verb == "pause" || verb == "resume") && count == 1) {
    message.kind = verb == "host" ? Kind::host : verb == "pause" ? Kind::pause : Kind::resume;
    return message;
  }
  if ((verb == "join" && (count == 2 || count == 3)) || (verb == "watch" && count == 2)) {
    message.kind = verb == "join" ? Kind::join : Kind::watch;
    const auto room = room_code_from_text((*words)[1]);
    if (!room) return Malformed{"not a room code"};
    message.room = *room;
    // Three words can only be a join here, since the condition above lets watch through with two.
    if (count == 3) {
      const auto token = seat_token_from_text((*words)[2]);
      if (!token) return Malformed{"not a seat token"};
      message.token = *token;
    }
    return message;
  }
  if (verb == "key" && count == 2) {
    if (!is_key_name((*words)[1])) return Malformed{"not a key name"};
    message.kind = Kind::key;
    message.key = std::string((*words)[1]);
    return message;
  }
  return Malformed{"not a message"};
}

std::string client_message_text(const ClientMessage& message) {
  using Kind = ClientMessage::Kind;
  switch (message.kind) {
    case Kind::host:
      return "host";
    case Kind::join:
      return "join " + message.room + (message.token.empty() ? "" : ' ' + message.token);
    case Kind::watch:
      return "watch " + message.room;
    case Kind::key:
      return "key " + message.key;
    case Kind::pause:
      return "pause";
    case Kind::resume:
      return "resume";
  }
  // Reached only if kind holds a value outside the enum.
  return {};
}

}  // namespace platform::net
