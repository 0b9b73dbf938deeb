#include "platform/network/websocket_connection.h"

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <string_view>

#include "platform/net/stream_lines.h"

namespace platform::network {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// The address a proxy's request came from: the last of X-Forwarded-For, the
// one the proxy itself appended; the ones before it are the client's word.
std::optional<std::string> forwarded_address(const http::request<http::empty_body>& request) {
  std::string_view last;
  for (const auto& field : request)
    if (beast::iequals(field.name_string(), "X-Forwarded-For")) last = {field.value().data(), field.value().size()};
  if (const auto comma = last.rfind(','); comma != std::string_view::npos) last.remove_prefix(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(std::string(last), error);
  if (error) return std::nullopt;
  return address.to_string();
}

}  // namespace

WebSocketConnection::WebSocketConnection(boost::asio::ip::tcp::socket socket, std::string peer_address,
                                         ConnectionOwner& owner, const ConnectionLimits& limits, bool from_proxy)
    : socket_(std::move(socket)),
      owner_(owner),
      limits_(limits),
      from_proxy_(from_proxy),
      first_message_timer_(socket_.get_executor()),
      close_timer_(socket_.get_executor()),
      messages_(limits.messages_per_second, std::chrono::seconds(1)) {
  peer_address_ = std::move(peer_address);
}

// Separate from the constructor because shared_from_this() needs a shared_ptr to own the object
// already.
void WebSocketConnection::start() { read_request(); }

void WebSocketConnection::read_request() {
  beast::get_lowest_layer(socket_).expires_after(limits_.handshake);
  // An upgrade has no body: one is refused as soon as it is announced, unread.
  // The headers of a browser's upgrade, its cookies too, fit in 8 KB.
  request_.emplace();
  request_->body_limit(0);
  request_->header_limit(8 * 1024);
  http::async_read(beast::get_lowest_layer(socket_), buffer_, *request_,
                   [this, self = shared_from_this()](const beast::error_code& error, std::size_t) {
                     if (error) return over();
                     const auto& request = request_->get();
                     if (from_proxy_) {
                       // Counted only now, against the client the proxy names.
                       const std::string address = forwarded_address(request).value_or(peer_address_);
                       if (!owner_.count_against(*this, address)) return over();
                       peer_address_ = address;
                     }
                     const bool upgrade = websocket::is_upgrade(request);
                     const auto origin = request[http::field::origin];
                     const bool allowed = origin.empty() || owner_.origin_allowed(std::string_view(origin.data(), origin.size()));
                     if (upgrade && allowed) return accept();
                     // Not for us: a plain answer, then the connection ends.
                     auto answer = std::make_shared<http::response<http::string_body>>(
                         upgrade ? http::status::forbidden : http::status::upgrade_required, request.version());
                     request_.reset();
                     answer->set(http::field::content_type, "text/plain");
                     answer->body() = upgrade ? "origin not allowed\n" : "a WebSocket server of turfwick\n";
                     answer->keep_alive(false);
                     answer->prepare_payload();
                     http::async_write(beast::get_lowest_layer(socket_), *answer,
                                       [this, self, answer](const beast::error_code&, std::size_t) {
                                         beast::error_code ignored;
                                         beast::get_lowest_layer(socket_).socket().shutdown(
                                             boost::asio::ip::tcp::socket::shutdown_both, ignored);
                                         over();
                                       });
                   });
}

void WebSocketConnection::accept() {
  beast::get_lowest_layer(socket_).expires_never();
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = limits_.handshake;
  timeouts.idle_timeout = limits_.idle;
  timeouts.keep_alive_pings = true;
  socket_.set_option(timeouts);
  socket_.read_message_max(net::max_message_bytes);
  socket_.async_accept(request_->get(), [this, self = shared_from_this()](const beast::error_code& error) {
    request_.reset();
    if (error) return over();
    open_ = true;
    first_message_timer_.expires_after(limits_.handshake);
    first_message_timer_.async_wait([this, self](const beast::error_code& cancelled) {
      if (!cancelled && !decided) refuse(std::string(net::late_first_message_refusal));
    });
    read_message();
    if (!out_.empty()) write_next();
  });
}

void WebSocketConnection::read_message() {
  socket_.async_read(buffer_, [this, self = shared_from_this()](const beast::error_code& error, std::size_t) {
    if (error) return over();
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (!closing_) {
      if (!socket_.got_text()) {
        refuse("binary message", websocket::close_code::bad_payload);
      } else {
        take(text);
      }
    }
    // Reading goes on after a close is queued, with messages discarded, because the read's error
    // is what leads to over().
    read_message();
  });
}

void WebSocketConnection::take(const std::string& text) {
  const auto now = std::chrono::steady_clock::now();
  if (messages_.full(now)) return refuse("too many messages");
  messages_.add(now);
  first_message_timer_.cancel();
  take_message(owner_, text);
}

void WebSocketConnection::send(const std::string& line) {
  Out out;
  out.text = line;
  queue(std::move(out));
}

void WebSocketConnection::send_kept(const std::shared_ptr<const KeptLines>& lines, std::size_t count) {
  if (count == 0) return;
  Out out;
  out.kept = lines;
  out.end = count;
  queue(std::move(out));
}

void WebSocketConnection::close(websocket::close_code code, const std::string& reason) {
  queue(closing_out(websocket::close_reason(code, reason)));
}

WebSocketConnection::Out WebSocketConnection::closing_out(websocket::close_reason reason) {
  Out out;
  out.closing = true;
  out.reason = std::move(reason);
  return out;
}

void WebSocketConnection::queue(Out out) {
  if (closing_ || over_) return;
  if (!out.closing && out_bytes_ + out.text.size() > limits_.queued_bytes) {
    // A client that reads no more: what waits is dropped, behind the line
    // already being written.
    while (out_.size() > 1) out_.pop_back();
    if (!out_.empty() && out_.front().kept) out_.front().end = out_.front().next + 1;
    out = closing_out(websocket::close_reason(websocket::close_code::policy_error, "too slow"));
  }
  closing_ = out.closing;
  if (out.closing && !open_) {
    // Still in the upgrade: the socket closes, and the read waiting on it ends.
    beast::error_code ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
    return;
  }
  if (closing_) close_unless_lines_go();
  out_bytes_ += out.text.size();
  out_.push_back(std::move(out));
  if (open_ && out_.size() == 1) write_next();
}

// A close waits behind the lines before it. A client that takes none of
// them, while what it sends keeps it from going idle, would keep it waiting
// for ever: once no line has gone for the close handshake's own time, the
// socket goes.
void WebSocketConnection::close_unless_lines_go() {
  close_timer_.expires_after(limits_.handshake);
  close_timer_.async_wait([this, self = shared_from_this()](const beast::error_code& cancelled) {
    beast::error_code ignored;
    if (!cancelled) beast::get_lowest_layer(socket_).socket().close(ignored);
  });
}

void WebSocketConnection::write_next() {
  Out& next = out_.front();
  if (next.closing) {
    socket_.async_close(next.reason, [self = shared_from_this()](const beast::error_code&) {
      // The read outstanding ends with the close, and with it the connection.
    });
    return;
  }
  const std::string& text = next.kept ? (*next.kept)[next.next] : next.text;
  socket_.text(true);
  socket_.async_write(boost::asio::buffer(text), [this, self = shared_from_this()](const beast::error_code& error,
                                                                                  std::size_t) {
    if (error) return;  // the read sees it too
    if (closing_) close_unless_lines_go();
    Out& written = out_.front();
    if (written.kept && ++written.next < written.end) return write_next();
    out_bytes_ -= written.text.size();
    out_.pop_front();
    if (!out_.empty()) write_next();
  });
}

void WebSocketConnection::over() {
  if (over_) return;
  over_ = true;
  closing_ = true;
  first_message_timer_.cancel();
  close_timer_.cancel();
  // A write may still be out to a client that reads nothing: the socket goes
  // now, as the server's count of it does, not whenever that write ends.
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).socket().close(ignored);
  owner_.closed(*this);
}

}  // namespace platform::network
