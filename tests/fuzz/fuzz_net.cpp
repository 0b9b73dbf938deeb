// The network's readers on any text: a client's message, a server's line, a
// room process's command and answer, an address. Each either refuses it or
// reads it into something that writes back as a line it reads the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/net/address.h"
#include "platform/net/messages.h"
#include "platform/net/room_lines.h"
#include "platform/net/stream_lines.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::net::Malformed;

// Read, written, read again: the same line.
template <typename Value, typename Parse, typename Write>
void round_trip(std::string_view text, Parse parse, Write write) {
  const auto first = parse(text);
  if (const auto* malformed = std::get_if<Malformed>(&first)) {
    if (malformed->why.empty()) fuzz_support::fault();
    return;
  }
  const std::string written = write(std::get<Value>(first));
  if (written.size() > 2 * text.size() + 64 || written.find('\n') != std::string::npos) fuzz_support::fault();
  const auto second = parse(written);
  if (!std::holds_alternative<Value>(second) || write(std::get<Value>(second)) != written) fuzz_support::fault();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  namespace net = platform::net;
  switch (data[0] % 5) {
    case 0:
      round_trip<net::ClientMessage>(text, net::parse_client_message, net::client_message_text);
      break;
    case 1:
      round_trip<net::ServerLine>(text, net::parse_server_line, net::server_line_text);
      break;
    case 2:
      round_trip<net::RoomCommand>(text, net::parse_room_command, net::room_command_text);
      break;
    case 3:
      round_trip<net::RoomAnswer>(text, net::parse_room_answer, net::room_answer_text);
      break;
    case 4:
      if (const auto address = net::parse_address(text)) {
        const auto again = net::parse_address(net::address_text(*address));
        if (!again || net::address_text(*again) != net::address_text(*address)) fuzz_support::fault();
      }
      if (const auto server = net::parse_server_address(text)) {
        const auto again = net::parse_server_address(net::address_text(*server));
        if (!again || net::address_text(*again) != net::address_text(*server)) fuzz_support::fault();
      }
      break;
  }
  return 0;
}
