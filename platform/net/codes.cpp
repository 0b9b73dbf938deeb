/*
 * Makes codes by mapping random bytes onto a 32-character alphabet, and reads typed codes back
 * into that same alphabet, so that equal codes end up as equal strings. Room codes also pass
 * through grouped() both ways, which gives them their '-'.
 */
#include "platform/net/codes.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace platform::net {

namespace {

constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Characters each carrying 5 bits of the system's random source.
std::string random_characters(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on from what is already filled.
  while (filled < count) {
    const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes from the system");
    }
    filled += static_cast<std::size_t>(got);
  }
  // 256 is a multiple of 32, so the low five bits make each character equally likely: byte 255
  // gives 31, which is 'Z'.
  for (char& c : bytes) c = alphabet[static_cast<unsigned char>(c) & 31];
  return bytes;
}

std::optional<char> crockford_character(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // These letters are not in the alphabet, so they must be replaced before the lookup. 'U' is
  // missing too but has no replacement, and is refused.
  if (c == 'I' || c == 'L') return '1';
  if (c == 'O') return '0';
  if (alphabet.find(c) == std::string_view::npos) return std::nullopt;
  return c;
}

std::optional<std::string> crockford_text(std::string_view text, std::size_t length) {
  if (text.size() != length) return std::nullopt;
  std::string out;
  for (const char c : text) {
    const auto read = crockford_character(c);
    if (!read) return std::nullopt;
    out += *read;
  }
  return out;
}

std::string grouped(const std::string& code) { return code.substr(0, 5) + '-' + code.substr(5); }

}  // namespace

std::string new_room_code() { return grouped(random_characters(room_code_characters)); }

std::string new_seat_token() { return random_characters(seat_token_characters); }

std::optional<std::string> room_code_from_text(std::string_view text) {
  std::string joined(text);
  // The '-' may be left out, but if present must follow the fifth character: "abcde-fghij" and
  // "abcdefghij" both become "ABCDE-FGH1J".
  if (joined.size() == room_code_characters + 1 && joined[5] == '-') joined.erase(5, 1);
  const auto code = crockford_text(joined, room_code_characters);
  if (!code) return std::nullopt;
  return grouped(*code);
}

std::optional<std::string> seat_token_from_text(std::string_view text) {
  return crockford_text(text, seat_token_characters);
}

}  // namespace platform::net
