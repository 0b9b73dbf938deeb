// A client's WebSocket connection on the server: the upgrade (with its time
// limit and the Origin check), then one text message at a time in, each read
// strictly, and a queue of lines out (one write outstanding at a time). A
// connection that breaks a limit is refused with a reason and closed.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/network/connection.h"
#include "platform/network/recent_events.h"

namespace platform::network {

struct ConnectionLimits {
  std::chrono::milliseconds handshake{5000};      // the upgrade, and the first message after it
  std::chrono::milliseconds idle{10000};          // pinged at half of it, closed at all of it
  int messages_per_second = 50;
  std::size_t queued_bytes = 8 * 1024 * 1024;     // a client that reads no more
};

class WebSocketConnection final : public Connection {
 public:
  // `peer_address`: the one the server counted the connection against, so
  // that closing it uncounts the same. `from_proxy`: a proxy the server was
  // told of, whose upgrade request says whose connection it is.
  WebSocketConnection(boost::asio::ip::tcp::socket socket, std::string peer_address, ConnectionOwner& owner,
                      const ConnectionLimits& limits, bool from_proxy = false);

  void start();

  void send(const std::string& line) override;
  // Written a line at a time as the client takes them, from the room's own
  // copy: a stream of many hours is no burden on the queue's limit.
  void send_kept(const std::shared_ptr<const KeptLines>& lines, std::size_t count) override;
  void close(boost::beast::websocket::close_code code, const std::string& reason) override;

 private:
  void read_request();
  void accept();
  void read_message();
  void take(const std::string& text);
  struct Out {
    std::string text;
    bool closing = false;
    boost::beast::websocket::close_reason reason;
    // Or lines [next, end) of a room's kept stream.
    std::shared_ptr<const KeptLines> kept;
    std::size_t next = 0;
    std::size_t end = 0;
  };

  static Out closing_out(boost::beast::websocket::close_reason reason);
  void queue(Out out);
  void write_next();
  void close_unless_lines_go();
  void over();

  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  ConnectionOwner& owner_;
  ConnectionLimits limits_;
  bool from_proxy_;
  boost::beast::flat_buffer buffer_;
  // The upgrade request, only until the upgrade is answered.
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> request_;
  boost::asio::steady_timer first_message_timer_;
  boost::asio::steady_timer close_timer_;  // a close queued, while no line goes
  std::deque<Out> out_;
  std::size_t out_bytes_ = 0;  // of the texts queued: the kept lines are the room's
  bool open_ = false;     // the WebSocket is up
  bool closing_ = false;  // a close is queued or sent: nothing more goes out
  bool over_ = false;
  RecentEvents messages_;  // within the last second
};

}  // namespace platform::network
