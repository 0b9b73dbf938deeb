// One client of the server as its rooms see it: lines out, a refusal, a
// close. A WebSocket (websocket_connection.h) for every program that comes
// over the network; the host's own seat inside its program (local_link.h).
// All of it on the server's event loop.
#pragma once

#include <boost/beast/websocket/rfc6455.hpp>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/net/messages.h"

namespace platform::network {

class Connection;

// A room's stream as it keeps it: lines are only ever added at its end, so
// the first N stay as they are for whoever is still being sent them.
using KeptLines = std::deque<std::string>;

// What the server does with a connection's messages; all on its event loop.
class ConnectionOwner {
 public:
  virtual ~ConnectionOwner() = default;
  virtual bool origin_allowed(std::string_view origin) const = 0;
  // A connection from a proxy the server was told of, once its upgrade
  // request has said whose it is: counted against `address` (the client's,
  // or the proxy's own when the request did not say), or false past its cap.
  virtual bool count_against(Connection& connection, const std::string& address) = 0;
  virtual void message(const std::shared_ptr<Connection>& from, const net::ClientMessage& message) = 0;
  // Once, when the connection is over (closed by either side or broken).
  virtual void closed(Connection& connection) = 0;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  virtual ~Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A line to the client, after those before it.
  virtual void send(const std::string& line) = 0;
  // The first `count` of `lines`, as send() each, after those before them.
  virtual void send_kept(const std::shared_ptr<const KeptLines>& lines, std::size_t count) {
    for (std::size_t line = 0; line < count; ++line) send((*lines)[line]);
  }
  // A close with this reason after the lines already queued.
  virtual void close(boost::beast::websocket::close_code code, const std::string& reason) = 0;
  // "# refused REASON", then a close with that reason.
  void refuse(const std::string& reason,
              boost::beast::websocket::close_code code = boost::beast::websocket::close_code::policy_error) {
    send("# refused " + reason);
    close(code, reason);
  }

  const std::string& peer_address() const { return peer_address_; }

  // What the server has made of it: nothing yet, a seat of a room, a watcher.
  std::string room;
  int seat = 0;  // 1 or 2; 0 for a watcher or before the first message
  bool decided = false;
  bool counted = false;  // against its peer address, which its close uncounts

 protected:
  Connection() = default;
  // A message from the client, read strictly whichever way it came: handed
  // to the owner, or refused.
  void take_message(ConnectionOwner& owner, const std::string& text) {
    const auto parsed = net::parse_client_message(text);
    if (const auto* malformed = std::get_if<net::Malformed>(&parsed)) return refuse("malformed message: " + malformed->why);
    owner.message(shared_from_this(), std::get<net::ClientMessage>(parsed));
  }

  std::string peer_address_;
};

}  // namespace platform::network
