// Where a room is, as one line a person can read out or paste:
//
//   [ws://|wss://]HOST[:PORT]/ROOM[/TOKEN]
//
// HOST a name, an IPv4 address or an IPv6 one in brackets; PORT unless given
// 7654, the server's own, or for wss:// 443, where the TLS proxy in front of
// a server listens; with TOKEN the address takes that seat back. A server
// alone (to host a room on) is [ws://|wss://]HOST[:PORT].
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

constexpr int default_port = 7654;
constexpr int default_secure_port = 443;

struct Address {
  bool secure = false;  // wss://
  std::string host;     // as written, an IPv6 address without its brackets
  int port = default_port;  // default_secure_port when secure and not given
  std::string room;   // XXXXX-XXXXX, empty for a server alone
  std::string token;  // empty unless a seat is taken back
};

std::optional<Address> parse_address(std::string_view text);
std::optional<Address> parse_server_address(std::string_view text);

// The shortest line that reads back as the same address: no ws:// and no
// port when they are the defaults.
std::string address_text(const Address& address);

}  // namespace platform::net
