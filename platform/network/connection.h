// One client's WebSocket connection on the server: the upgrade (with its time
// limit and the Origin check), then one text message at a time in, each read
// strictly, and a queue of lines out (one write outstanding at a time). A
// connection that breaks a limit is refused with a reason and closed.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/messages.h"

namespace platform::network {

class Connection;

// What the server does with a connection's messages; all on its event loop.
class ConnectionOwner {
 public:
  virtual ~ConnectionOwner() = default;
  virtual bool origin_allowed(std::string_view origin) const = 0;
  virtual void message(const std::shared_ptr<Connection>& from, const net::ClientMessage& message) = 0;
  // Once, when the connection is over (closed by either side or broken).
  virtual void closed(Connection& connection) = 0;
};

struct ConnectionLimits {
  std::chrono::milliseconds handshake{5000};      // the upgrade, and the first message after it
  std::chrono::milliseconds idle{10000};          // pinged at half of it, closed at all of it
  int messages_per_second = 50;
  std::size_t queued_bytes = 8 * 1024 * 1024;     // a client that reads no more
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(boost::asio::ip::tcp::socket socket, ConnectionOwner& owner, const ConnectionLimits& limits);

  void start();

  // A line to the client, after those before it.
  void send(const std::string& line);
  // "# refused REASON", then a close with that reason.
  void refuse(const std::string& reason,
              boost::beast::websocket::close_code code = boost::beast::websocket::close_code::policy_error);
  // A close with this reason after the lines already queued.
  void close(boost::beast::websocket::close_code code, const std::string& reason);

  const std::string& peer_address() const { return peer_address_; }

  // What the server has made of it: nothing yet, a seat of a room, a watcher.
  std::string room;
  int seat = 0;  // 1 or 2; 0 for a watcher or before the first message
  bool decided = false;

 private:
  void read_request();
  void accept();
  void read_message();
  void take(const std::string& text);
  void queue(std::string text, bool closing, boost::beast::websocket::close_reason reason);
  void write_next();
  void over();

  struct Out {
    std::string text;
    bool closing = false;
    boost::beast::websocket::close_reason reason;
  };

  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  ConnectionOwner& owner_;
  ConnectionLimits limits_;
  std::string peer_address_;
  boost::beast::flat_buffer buffer_;
  boost::beast::http::request<boost::beast::http::string_body> request_;
  boost::asio::steady_timer first_message_timer_;
  std::deque<Out> out_;
  std::size_t out_bytes_ = 0;
  bool open_ = false;     // the WebSocket is up
  bool closing_ = false;  // a close is queued or sent: nothing more goes out
  bool over_ = false;
  std::chrono::steady_clock::time_point window_start_{};
  int messages_in_window_ = 0;
};

}  // namespace platform::network
