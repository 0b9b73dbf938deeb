/*
 * Turns the one-line address of a room or server into an Address and back. Both parsers first take
 * off the scheme, which sets the default port, and then hand host and port to one shared helper
 * that fills the same Address in place. A failed parse may leave that Address half filled, so the
 * parsers return nothing instead of it. Writing drops what parsing would fill in again.
 */
#include "platform/net/address.h"

#include <charconv>

#include "platform/net/codes.h"

namespace platform::net {

namespace {

bool host_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool ipv6_character(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// HOST[:PORT] into the address; false when either is not one.
bool parse_host_and_port(std::string_view text, Address& address) {
  std::string_view rest;
  if (!text.empty() && text[0] == '[') {
    // The brackets keep the colons inside the host apart from the one before the port.
    const std::size_t close = text.find(']');
    // An IPv6 address has a colon and at most 45 characters; anything else
    // in brackets would be written back without them as another host.
    if (close == std::string_view::npos || close == 1 || close > 46) return false;
    address.host = std::string(text.substr(1, close - 1));
    if (address.host.find(':') == std::string::npos) return false;
    for (const char c : address.host)
      if (!ipv6_character(c)) return false;
    rest = text.substr(close + 1);
  } else {
    const std::size_t colon = text.find(':');
    address.host = std::string(text.substr(0, colon));
    if (address.host.empty() || address.host.size() > 253) return false;
    for (const char c : address.host)
      if (!host_name_character(c)) return false;
    // The colon stays in the rest, so both branches leave either nothing or ":PORT" for the checks
    // below.
    rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon);
  }
  if (rest.empty()) return true;
  // A colon and one to five digits: ":7654" has size 5, while a bare ":" is refused.
  if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6) return false;
  const std::string_view digits = rest.substr(1);
  if (digits[0] == '0') return false;
  int port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars stops at the first character it can't use, so "76x4" gives 76 without an error;
  // only the end check refuses it.
  if (error != std::errc{} || end != digits.data() + digits.size() || port < 1 || port > 65535) return false;
  address.port = port;
  return true;
}

// The scheme taken off the front of `text`.
std::string_view without_scheme(std::string_view text, Address& address) {
  if (text.starts_with("wss://")) {
    address.secure = true;
    // Set before the port is read, so that a port in the text replaces it.
    address.port = default_secure_port;
    return text.substr(6);
  }
  if (text.starts_with("ws://")) return text.substr(5);
  return text;
}

}  // namespace

std::optional<Address> parse_address(std::string_view text) {
  Address address;
  text = without_scheme(text, address);
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || !parse_host_and_port(text.substr(0, slash), address)) return std::nullopt;
  std::string_view path = text.substr(slash + 1);
  const std::size_t second = path.find('/');
  const auto room = room_code_from_text(path.substr(0, second));
  if (!room) return std::nullopt;
  address.room = *room;
  if (second != std::string_view::npos) {
    const auto token = seat_token_from_text(path.substr(second + 1));
    if (!token) return std::nullopt;
    address.token = *token;
  }
  return address;
}

std::optional<Address> parse_server_address(std::string_view text) {
  Address address;
  text = without_scheme(text, address);
  if (text.ends_with('/')) text.remove_suffix(1);
  if (!parse_host_and_port(text, address)) return std::nullopt;
  return address;
}

std::string address_text(const Address& address) {
  std::string text = address.secure ? "wss://" : "";
  text += address.host.find(':') != std::string::npos ? '[' + address.host + ']' : address.host;
  if (address.port != (address.secure ? default_secure_port : default_port)) text += ':' + std::to_string(address.port);
  if (!address.room.empty()) text += '/' + address.room;
  if (!address.token.empty()) text += '/' + address.token;
  return text;
}

}  // namespace platform::net
