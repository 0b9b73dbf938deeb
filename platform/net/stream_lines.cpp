/*
 * Turns one text line from the server into a ServerLine, and a ServerLine back into text. Reading
 * goes through parse_server_line, which checks length and word splitting, then handles the start
 * and key lines itself and passes lines whose first word is "#" to parse_comment. Each accepted
 * form sets the kind and the fields that kind uses, leaving the rest at their defaults; a line
 * that fits no form comes back as Malformed with a short reason. Writing goes through
 * server_line_text, which shares digest_line_text and digest_hex with callers that have no
 * ServerLine.
 */
#include "platform/net/stream_lines.h"

#include <cstdio>

#include "platform/net/codes.h"
#include "platform/net/words.h"
#include "platform/script/script.h"

namespace platform::net {

namespace {

using Words = std::vector<std::string_view>;
using Kind = ServerLine::Kind;

// Exactly 16 digits fill the 64 bits, so the shifts never push a digit out. Upper case is refused,
// which leaves each digest one spelling, the one digest_hex writes.
std::optional<std::uint64_t> parse_hex_digest(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return std::nullopt;
    // The shift binds tighter than the |, so the digits gather from the left: a final "1f" after
    // zeros gives 1, then 1 * 16 + 15 = 31.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

bool is_reason(std::string_view text) {
  if (text.empty() || text.size() > 120) return false;
  return strict_words(text).has_value();
}

std::optional<int> seat_number(std::string_view text) {
  const auto seat = strict_whole(text, 1, 2);
  if (!seat) return std::nullopt;
  return static_cast<int>(*seat);
}

// A comment line's words after '#'.
std::variant<ServerLine, Malformed> parse_comment(const Words& w, std::string_view text) {
  ServerLine line;
  const std::size_t n = w.size();
  // A lone "#" leaves this empty, so it matches no form below and ends as malformed.
  const std::string_view what = n > 1 ? w[1] : std::string_view{};
  if (what == "seat" && n == 5) {
    const auto seat = seat_number(w[2]);
    const auto room = room_code_from_text(w[3]);
    const auto token = seat_token_from_text(w[4]);
    // Reading a code or token is not enough: the result must equal the word as sent, so a spelling
    // that reads but would be written otherwise is refused.
    if (!seat || !room || *room != w[3] || !token || *token != w[4]) return Malformed{"a bad seat line"};
    line.kind = Kind::seat;
    line.number = *seat;
    line.room = *room;
    line.token = *token;
    return line;
  }
  if (what == "watcher" && n == 3) {
    const auto room = room_code_from_text(w[2]);
    if (!room || *room != w[2]) return Malformed{"a bad watcher line"};
    line.kind = Kind::watcher;
    line.room = *room;
    return line;
  }
  // The word count is tied to the word here, so further down n == 4 can only mean a digest line.
  if ((what == "known" && n == 3) || (what == "digest" && n == 4)) {
    const auto tick = strict_whole(w[2], 0, largest_tick);
    if (!tick) return Malformed{"a bad tick"};
    line.tick = *tick;
    line.kind = what == "known" ? Kind::known : Kind::digest;
    if (n == 4) {
      const auto digest = parse_hex_digest(w[3]);
      if (!digest) return Malformed{"a bad digest"};
      line.digest = *digest;
    }
    return line;
  }
  if (what == "peer" && n == 4 && (w[3] == "joined" || w[3] == "left" || w[3] == "back")) {
    const auto seat = seat_number(w[2]);
    if (!seat) return Malformed{"a bad seat"};
    line.kind = Kind::peer;
    line.number = *seat;
    line.text = std::string(w[3]);
    return line;
  }
  if (what == "watchers" && n == 3) {
    const auto count = strict_whole(w[2], 0, 1'000'000);
    if (!count) return Malformed{"a bad count"};
    line.kind = Kind::watchers;
    line.number = static_cast<int>(*count);
    return line;
  }
  if ((what == "paused" || what == "resumed") && n == 3) {
    const auto seat = seat_number(w[2]);
    if (!seat) return Malformed{"a bad seat"};
    line.kind = what == "paused" ? Kind::paused : Kind::resumed;
    line.number = *seat;
    return line;
  }
  // "gone" needs a seat after it and the other two allow nothing: "# end gone" and "# end quit 1"
  // both fall through to the last return.
  if (what == "end" && ((n == 3 && (w[2] == "quit" || w[2] == "server")) || (n == 4 && w[2] == "gone"))) {
    line.kind = Kind::end;
    line.text = std::string(w[2]);
    if (n == 4) {
      const auto seat = seat_number(w[3]);
      if (!seat) return Malformed{"a bad seat"};
      line.number = *seat;
    }
    return line;
  }
  if (what == "refused" && n >= 3) {
    // The reason is cut from the whole line because it may hold several words. strict_words has
    // already assured single blanks, so the prefix is exactly 10 bytes, and n >= 3 means text
    // follows it.
    const std::string_view reason = text.substr(std::string_view("# refused ").size());
    if (!is_reason(reason)) return Malformed{"a bad reason"};
    line.kind = Kind::refused;
    line.text = std::string(reason);
    return line;
  }
  return Malformed{"not a line of the stream"};
}

}  // namespace

bool is_stream_line(ServerLine::Kind kind) {
  using Kind = ServerLine::Kind;
  return kind == Kind::start || kind == Kind::keys || kind == Kind::known || kind == Kind::digest;
}

std::variant<ServerLine, Malformed> parse_server_line(std::string_view text) {
  if (text.size() > max_message_bytes) return Malformed{"line too long"};
  const auto words = strict_words(text);
  if (!words) return Malformed{"not one line of words"};
  const Words& w = *words;
  if (w[0] == "#") return parse_comment(w, text);
  ServerLine line;
  if (w[0] == "start" && w.size() == 2) {
    // The '+' is demanded separately from the time's own check, so a time without its count part
    // is refused here. The text is kept as sent, not the parsed value.
    if (w[1].find('+') == std::string_view::npos || !parse_time_of_day(w[1])) return Malformed{"a bad start"};
    line.kind = Kind::start;
    line.text = std::string(w[1]);
    return line;
  }
  if (w[0] == "at" && w.size() >= 4 && w[2] == "key") {
    const auto tick = strict_whole(w[1], 0, largest_tick);
    if (!tick) return Malformed{"a bad tick"};
    line.kind = Kind::keys;
    line.tick = *tick;
    for (std::size_t i = 3; i < w.size(); ++i) {
      if (!is_key_name(w[i])) return Malformed{"not a key name"};
      // The words are views, so each name is copied for the line to own.
      line.keys.emplace_back(w[i]);
    }
    return line;
  }
  return Malformed{"not a line of the stream"};
}

std::string digest_hex(std::uint64_t digest) {
  // Sixteen digits and the terminating zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return text;
}

std::string digest_line_text(std::int64_t tick, std::uint64_t digest) {
  return "# digest " + std::to_string(tick) + ' ' + digest_hex(digest);
}

// Nothing is checked on the way out: the caller must have filled the fields that the kind uses, or
// the text may be one that parse_server_line refuses.
std::string server_line_text(const ServerLine& line) {
  switch (line.kind) {
    case Kind::seat:
      return "# seat " + std::to_string(line.number) + ' ' + line.room + ' ' + line.token;
    case Kind::watcher:
      return "# watcher " + line.room;
    case Kind::start:
      return "start " + line.text;
    case Kind::keys: {
      std::string text = "at " + std::to_string(line.tick) + " key";
      for (const auto& key : line.keys) text += ' ' + key;
      return text;
    }
    case Kind::known:
      return "# known " + std::to_string(line.tick);
    case Kind::digest:
      return digest_line_text(line.tick, line.digest);
    case Kind::peer:
      return "# peer " + std::to_string(line.number) + ' ' + line.text;
    case Kind::watchers:
      return "# watchers " + std::to_string(line.number);
    case Kind::paused:
      return "# paused " + std::to_string(line.number);
    case Kind::resumed:
      return "# resumed " + std::to_string(line.number);
    case Kind::end:
      // The seat is written for "gone" alone, matching the two shapes the parser takes: "# end
      // gone 2", but "# end quit".
      return "# end " + line.text + (line.text == "gone" ? ' ' + std::to_string(line.number) : "");
    case Kind::refused:
      return "# refused " + line.text;
  }
  return {};
}

}  // namespace platform::net
