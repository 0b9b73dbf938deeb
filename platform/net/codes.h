// Room codes and seat tokens: random bits from the system's source, written
// in Crockford's base32 so that a person can read them out. A room code is 50
// bits (XXXXX-XXXXX), a seat token 130 bits (26 characters).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

constexpr std::size_t room_code_characters = 10;
constexpr std::size_t seat_token_characters = 26;

std::string new_room_code();
std::string new_seat_token();

// A code as a person may type it, written the one way the server keeps it:
// upper case, the room code's '-' put back; I and L read as 1, O as 0.
// Nothing for anything else.
std::optional<std::string> room_code_from_text(std::string_view text);
std::optional<std::string> seat_token_from_text(std::string_view text);

}  // namespace platform::net
