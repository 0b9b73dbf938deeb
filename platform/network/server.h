// The server of network play: one event loop on a thread of its own holding
// every connection and room, each room's game in a room process and its
// clock on a timer of its own. turfwick-server runs it, and the window's
// --host runs it inside the game's program.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/address.h"
#include "platform/network/link.h"

namespace platform::network {

struct ServerOptions {
  std::string bind = "0.0.0.0";
  int port = net::default_port;  // 0: any free port
  std::size_t max_rooms = 1000;
  std::size_t max_watchers = 100;  // each room's
  std::size_t rooms_per_address = 16;  // standing at once, hosted from one address
  std::vector<std::string> origins;  // the pages' origins allowed; empty: any
  // Numeric addresses of proxies in front (a TLS proxy for wss://): their
  // connections count against the address their X-Forwarded-For ends with.
  std::vector<std::string> proxies;
  // The room process's program; empty: turfwick-headless beside this program.
  std::string room_program;
  std::size_t max_connections = 10000;
  std::size_t connections_per_address = 64;
  std::chrono::milliseconds handshake{5000};  // the upgrade, and the first message
  std::chrono::milliseconds idle{10000};      // no answer to a ping
  int messages_per_second = 50;
  // Waiting for a client that reads no more; a room's stream sent to one
  // that joins or comes back is the room's, not counted.
  std::size_t queued_bytes = 8 * 1024 * 1024;
  std::chrono::milliseconds seat_kept{60000};
  // A room's game that answers nothing this long after it was asked is
  // taken for hung: the room ends as the server's.
  std::chrono::milliseconds room_answer{10000};
  // From one address within any minute; then every join is refused until
  // the first of them is a minute old.
  int failed_joins_per_minute = 10;
  std::chrono::milliseconds failed_join_delay{250};
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens and starts the event loop's thread; throws std::runtime_error
  // when it cannot listen or find the room program.
  void start();
  int port() const;
  // Where it listens, as ws://ADDRESS:PORT.
  std::string where() const;
  // A way in for the program that runs the server (the host's own seat),
  // without a socket. The server must outlive it.
  std::unique_ptr<Link> link_here();
  // Ends every room ("# end server"), closes every connection, waits for the
  // thread. Called again, nothing.
  void stop();

 private:
  class Loop;
  std::unique_ptr<Loop> loop_;
};

// The room program beside the running program: dirname(/proc/self/exe)/turfwick-headless.
std::string room_program_beside_this_one();

// Whether `text` is a numeric IPv4 or IPv6 address, as a proxy is named.
bool numeric_address(const std::string& text);

}  // namespace platform::network
