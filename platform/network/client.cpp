#include "platform/network/client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <deque>
#include <linux/sockios.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <thread>

namespace platform::network {

namespace {

// Bytes sent that the server's machine has not yet acknowledged, past which
// a key is dropped: a link that stalls and comes back delivers at once what
// was sent meanwhile, and past 50 messages in a second the server refuses
// the connection. About 20 keys; the room keeps 32 waiting at most.
constexpr int stalled_bytes = 256;

}  // namespace

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class Client::Loop {
 public:
  Loop() : work_(asio::make_work_guard(io_)), resolver_(io_), socket_(io_), last_chance_(io_) {}

  ~Loop() {
    close();
    // The close has a moment to be answered, well within the one the window
    // gives its whole end; then the connection just ends.
    asio::post(io_, [this] {
      // Once ended, nothing is left to wait for: the timers a handshake or a
      // close under way leaves behind must not hold the thread.
      if (over_) return io_.stop();
      last_chance_.expires_after(std::chrono::milliseconds(250));
      last_chance_.async_wait([this](const beast::error_code& cancelled) {
        if (!cancelled) finish("the client ended");
        io_.stop();
      });
    });
    if (thread_.joinable()) thread_.join();
  }

  void open(const net::Address& server, const std::string& first, Handlers handlers) {
    handlers_ = std::move(handlers);
    host_ = server.host;
    out_.push_back(first);
    if (server.secure) {
      asio::post(io_, [this] { finish("wss:// is for the page; this program speaks ws:// (see the README)"); });
    } else {
      resolver_.async_resolve(server.host, std::to_string(server.port),
                              [this](const beast::error_code& error, const tcp::resolver::results_type& found) {
                                if (error) return finish("cannot find " + host_ + ": " + error.message());
                                connect(found);
                              });
    }
    thread_ = std::thread([this] {
      // Named, so that a person (top -H) and the benchmarks can tell it from the game's.
      pthread_setname_np(pthread_self(), "turfwick-client");
      io_.run();
    });
  }

  void send(const std::string& line) {
    asio::post(io_, [this, line] {
      if (over_ || closing_) return;
      if (line.starts_with("key ") && stalled()) return;
      out_.push_back(line);
      if (open_ && out_.size() == 1) write_next();
    });
  }

  void close() {
    asio::post(io_, [this] {
      if (over_ || closing_) return;
      closing_ = true;
      if (!open_) return finish("closed before it opened");
      // With lines still queued, write_next() closes after the last of them.
      if (out_.empty()) close_now();
    });
  }

 private:
  void connect(const tcp::resolver::results_type& found) {
    beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(10));
    beast::get_lowest_layer(socket_).async_connect(found, [this](const beast::error_code& error, const tcp::endpoint&) {
      if (error) return finish("cannot connect to " + host_ + ": " + error.message());
      // From here the WebSocket's own timeouts take over; the connect deadline would otherwise
      // still cut the stream.
      beast::get_lowest_layer(socket_).expires_never();
      beast::error_code ignored;
      beast::get_lowest_layer(socket_).socket().set_option(tcp::no_delay(true), ignored);
      auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
      timeouts.handshake_timeout = std::chrono::seconds(10);
      timeouts.idle_timeout = std::chrono::seconds(10);
      // Pings keep a quiet but living connection from reaching the idle timeout; a server that no
      // longer answers runs into it.
      timeouts.keep_alive_pings = true;
      socket_.set_option(timeouts);
      // A longer message makes the read fail, which ends the connection.
      socket_.read_message_max(64 * 1024);
      socket_.async_handshake(host_, "/", [this](const beast::error_code& failed) {
        if (failed) return finish("no WebSocket at " + host_ + ": " + failed.message());
        open_ = true;
        // A line sent from this handler is posted, so it still goes out after the first one.
        if (handlers_.opened) handlers_.opened();
        read_next();
        if (!out_.empty()) write_next();
      });
    });
  }

  void read_next() {
    socket_.async_read(buffer_, [this](const beast::error_code& error, std::size_t) {
      if (error) {
        // The server's own fault, not a drop: coming back would get it again.
        if (error == websocket::error::message_too_big) return malformed("a message over 64 KiB");
        if (error == websocket::condition::protocol_violation) return malformed(error.message());
        const auto& reason = socket_.reason();
        if (reason.code != websocket::close_code::none)
          return finish(closed_by_the_server(reason.code, std::string(reason.reason.c_str())));
        return finish(error == websocket::error::closed ? "closed" : "connection lost: " + error.message());
      }
      if (!socket_.got_text()) return malformed("a binary message");
      const std::string line = beast::buffers_to_string(buffer_.data());
      buffer_.consume(buffer_.size());
      if (handlers_.line && !over_) handlers_.line(line);
      read_next();
    });
  }

  void write_next() {
    socket_.text(true);
    // The write uses the bytes of the front line in place, so it is popped only when done. Adding
    // to the back of a deque does not move it.
    socket_.async_write(asio::buffer(out_.front()), [this](const beast::error_code& error, std::size_t) {
      if (error) return;  // the read sees it
      out_.pop_front();
      if (!out_.empty()) return write_next();
      if (closing_) close_now();
    });
  }

  bool stalled() {
    if (!open_) return false;
    int unacknowledged = 0;
    if (ioctl(beast::get_lowest_layer(socket_).socket().native_handle(), SIOCOUTQ, &unacknowledged) != 0) return false;
    return unacknowledged > stalled_bytes || out_.size() > 16;
  }

  void close_now() {
    // The result is not needed: the pending read ends with an error and calls finish().
    socket_.async_close(websocket::close_code::normal, [](const beast::error_code&) {});
  }

  void malformed(const std::string& why) {
    if (handlers_.malformed && !over_) handlers_.malformed(why);
    finish("a malformed message from the server");
  }

  void finish(const std::string& why) {
    if (over_) return;
    over_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
    resolver_.cancel();
    last_chance_.cancel();
    work_.reset();
    if (handlers_.closed) handlers_.closed(why);
    // Nothing more is done here: the WebSocket's own timer of an open
    // stream (after a binary message, say) would hold the thread, and the
    // program's end with it, until its idle time had passed.
    io_.stop();
  }

  // Declared first because the members below are built on it, and so destroyed last.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  tcp::resolver resolver_;
  websocket::stream<beast::tcp_stream> socket_;
  asio::steady_timer last_chance_;
  beast::flat_buffer buffer_;
  Handlers handlers_;
  std::string host_;
  std::deque<std::string> out_;
  bool open_ = false, closing_ = false, over_ = false;
  std::thread thread_;
};

Client::Client(net::Address server) : server_(std::move(server)), loop_(std::make_unique<Loop>()) {}
// Defined here, where Loop is complete, as unique_ptr needs to delete it.
Client::~Client() = default;
void Client::open(const std::string& first, Handlers handlers) { loop_->open(server_, first, std::move(handlers)); }
void Client::send(const std::string& line) { loop_->send(line); }
void Client::close() { loop_->close(); }

}  // namespace platform::network
