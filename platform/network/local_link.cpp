/*
 * Joins a client to a server in the same program by posting the client's calls to the server's
 * event loop, where a connection object handles them as the server would handle a remote one's.
 * Lines from the server go back by direct call on the loop's thread, through a handler holder that
 * link and connection share. The holder's mutex and flag let the link go on one thread while the
 * connection finishes on the other.
 */
#include "platform/network/local_link.h"

#include <boost/asio/post.hpp>
#include <mutex>

namespace platform::network {

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

// The link's handlers, called on the server's thread until the link goes;
// once it has gone none runs again.
struct HandedTo {
  std::mutex mutex;
  Link::Handlers handlers;
  bool gone = false;

  template <typename Call>
  void call(Call&& call) {
    // Held while the handler runs, so the link's destructor waits for it to return. A handler must
    // not destroy its own link: that would lock this mutex twice on one thread.
    std::lock_guard lock(mutex);
    if (!gone) call(handlers);
  }
};

class LocalConnection final : public Connection {
 public:
  LocalConnection(asio::io_context& io, ConnectionOwner& owner, std::shared_ptr<HandedTo> handlers)
      : io_(io), owner_(owner), handed_to_(std::move(handlers)) {
    peer_address_ = "this program";
  }

  void send(const std::string& line) override {
    if (over_) return;
    handed_to_->call([&](Link::Handlers& to) {
      if (to.line) to.line(line);
    });
  }

  void close(websocket::close_code code, const std::string& reason) override {
    end(closed_by_the_server(static_cast<int>(code), reason));
  }

  // A line of the link's, read as strictly as one from the network.
  void take(const std::string& text) {
    // Lines posted before the end but reached after it are dropped, as is the first line when
    // adopt closed the connection.
    if (!over_) take_message(owner_, text);
  }

  void opened() {
    handed_to_->call([](Link::Handlers& to) {
      if (to.opened) to.opened();
    });
  }

  void end(const std::string& why) {
    if (over_) return;
    // Set before the handler is called, so a second end, from either side, does nothing.
    over_ = true;
    handed_to_->call([&](Link::Handlers& to) {
      if (to.closed) to.closed(why);
    });
    // After the server's own turn: it may be going through its connections.
    asio::post(io_, [this, self = shared_from_this()] { owner_.closed(*this); });
  }

 private:
  asio::io_context& io_;
  ConnectionOwner& owner_;
  std::shared_ptr<HandedTo> handed_to_;
  bool over_ = false;
};

class LocalLink final : public Link {
 public:
  LocalLink(asio::io_context& io, ConnectionOwner& owner,
            std::function<void(const std::shared_ptr<Connection>&)> adopt)
      : io_(io),
        handed_to_(std::make_shared<HandedTo>()),
        connection_(std::make_shared<LocalConnection>(io, owner, handed_to_)),
        adopt_(std::move(adopt)) {}

  ~LocalLink() override {
    {
      std::lock_guard lock(handed_to_->mutex);
      handed_to_->gone = true;
    }
    // The posted work shares ownership, so the connection outlives the link. No handler hears this
    // end, but the owner is still told through closed().
    asio::post(io_, [connection = connection_] { connection->end("the client ended"); });
  }

  void open(const std::string& first, Link::Handlers handlers) override {
    {
      std::lock_guard lock(handed_to_->mutex);
      handed_to_->handlers = std::move(handlers);
    }
    // Adopted first, so the server already holds the connection when its first line is handled.
    asio::post(io_, [connection = connection_, adopt = adopt_, first] {
      adopt(connection);
      connection->opened();
      connection->take(first);
    });
  }

  void send(const std::string& line) override {
    asio::post(io_, [connection = connection_, line] { connection->take(line); });
  }

  void close() override {
    asio::post(io_, [connection = connection_] { connection->end("closed"); });
  }

 private:
  asio::io_context& io_;
  std::shared_ptr<HandedTo> handed_to_;
  std::shared_ptr<LocalConnection> connection_;
  std::function<void(const std::shared_ptr<Connection>&)> adopt_;
};

}  // namespace

std::unique_ptr<Link> make_local_link(asio::io_context& io, ConnectionOwner& owner,
                                      std::function<void(const std::shared_ptr<Connection>&)> adopt) {
  return std::make_unique<LocalLink>(io, owner, std::move(adopt));
}

}  // namespace platform::network
